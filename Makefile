# The two set-up commands: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Configuring shows warnings and errors only, not cmake's status lines (compiler checks, packages
# found); building shows one line per step, without a "Built target" line for each target.
CMAKE_CONFIGURE = cmake --log-level=WARNING -DCMAKE_TARGET_MESSAGES=OFF
# The builds' make runs under this one: without this, each prints its directory coming and going.
MAKEFLAGS += --no-print-directory
# A build folder counts as configured once cmake has written its Makefile: a configure that fails
# leaves CMakeCache.txt but no Makefile, and the next make configures again.
CONFIGURED = $(BUILD)/Makefile
# A fresh build folder builds the program alone, so that `make run` needs none of the tests'
# packages; `make test` turns the tests on, and their configure then fails on any that is missing.
FRESH_BUILD_FLAGS = $(if $(wildcard $(CONFIGURED)),,-DBUILD_TESTING=OFF)

.PHONY: run test build package deps test-deps clean

# Builds the program alone, not the tests, and starts it.
run: $(CONFIGURED)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display to open the Zelmo window on: set DISPLAY (or WAYLAND_DISPLAY) and run make run again."; \
		exit 1; \
	fi
	@cmake --build $(BUILD) -j $(JOBS) --target zelmo
	$(BUILD)/zelmo

test: test-deps
	@$(CMAKE_CONFIGURE) -S . -B $(BUILD) -DBUILD_TESTING=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: $(CONFIGURED)
	@cmake --build $(BUILD) -j $(JOBS)

# The Debian package, built in a folder of its own with Debian's flags:
# $(PACKAGE_BUILD)/zelmo_<version>_<arch>.deb.
PACKAGE_BUILD ?= build-package
package:
	@scripts/install-deps.sh package
	@JOBS=$(JOBS) scripts/build-deb.sh $(PACKAGE_BUILD)

$(CONFIGURED):
	@echo "Configuring $(BUILD)"
	@$(CMAKE_CONFIGURE) -S . -B $(BUILD) $(FRESH_BUILD_FLAGS) $(CMAKE_FLAGS) >/dev/null

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh test

$(CONFIGURED): | deps

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(WINDOWS_BUILD)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of
# their own. Leaks are suppressed only inside system libraries, by name.
SANITIZE_BUILD ?= build-sanitize
.PHONY: test-sanitize
test-sanitize: test-deps
	@echo "Configuring $(SANITIZE_BUILD)"
	@$(CMAKE_CONFIGURE) -S . -B $(SANITIZE_BUILD) -DZELMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && \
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
	@$(CMAKE_CONFIGURE) -S . -B $(BUILD) $(FRESH_BUILD_FLAGS) -DZELMO_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target zelmo_bench
	@echo "Machine: $$(nproc) processors, $$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //')," \
		"$$(awk '/MemTotal/ { printf "%.1f GB", $$2 / 1048576 }' /proc/meminfo 2>/dev/null) memory"
	@cd $(BUILD) && bench/zelmo_bench

# Zelmo for 64-bit Windows, cross-built with mingw-w64 against Qt built from Debian's qt6-base
# source (cached outside the work tree, scripts/windows/build-qt.sh):
# $(WINDOWS_BUILD)/zelmo-<version>-windows-x86_64.zip, -setup.exe and -source.tar (the source of
# the Qt they ship).
WINDOWS_BUILD ?= build-windows
.PHONY: windows test-windows
windows:
	@scripts/install-deps.sh windows
	@JOBS=$(JOBS) scripts/windows/build.sh $(WINDOWS_BUILD)

# The Windows tests under Wine (every test suite, the zip and the installer, through CTest),
# after the packages and the test programs are built for Windows.
test-windows: windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@JOBS=$(JOBS) scripts/windows/test.sh $(WINDOWS_BUILD)

# The README's set-up followed on fresh Debian 12 and 13 roots made with debootstrap under
# $(FRESH_BUILD), as a newcomer would: make run, make test, make package and the package
# installed and started. Needs root and Debian's archive.
FRESH_BUILD ?= build-fresh
.PHONY: test-fresh
test-fresh:
	@scripts/install-deps.sh fresh
	@scripts/test-fresh.sh $(FRESH_BUILD)
