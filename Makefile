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

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of
# their own. Leaks are suppressed only inside system libraries, by name.
SANITIZE_BUILD ?= build-sanitize
.PHONY: test-sanitize
test-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -DZELMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -E '^install'

# The benchmarks: a grade key and Remove Last at growing history sizes, offscreen and on an X
# server of their own, saving a long history, memory per record and start-up, each beside plain
# Qt doing the same work in the same run. Prints one table and fails when a target is missed.
# Never part of `make test`.
.PHONY: bench
bench:
	@scripts/install-deps.sh bench
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target zelmo_bench
	@echo "Machine: $$(nproc) processors, $$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //')," \
		"$$(awk '/MemTotal/ { printf "%.1f GB", $$2 / 1048576 }' /proc/meminfo 2>/dev/null) memory"
	cd $(BUILD) && bench/zelmo_bench
