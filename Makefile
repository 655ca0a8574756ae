# The two set-up commands: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: run test build package deps test-deps clean

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display to open the Zelmo window on: set DISPLAY (or WAYLAND_DISPLAY) and run make run again."; \
		exit 1; \
	fi
	$(BUILD)/zelmo

test: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The Debian package, written to $(BUILD)/zelmo_<version>_<arch>.deb.
package: build
	@scripts/install-deps.sh package
	cd $(BUILD) && cpack -G DEB

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh test

$(BUILD)/CMakeCache.txt: | deps

clean:
	rm -rf $(BUILD)
