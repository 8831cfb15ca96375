# Lumora: set-up, build, test and benchmark entry points.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test walk check-headers test-budget bench bench-peers asan tsan fuzz clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the program on the desktop; without a display it says so and fails.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (DISPLAY is not set); start it on a desktop or under xvfb-run"; exit 1; fi
	$(BUILD_DIR)/src/app/lumora $(ARGS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j $(JOBS)

# A long random walk of a colourist's actions through the program; each
# fault it finds is printed as the shortest failing sequence of steps found.
SEED ?= 1
STEPS ?= 5000
SHRINK_SECONDS ?= 600
walk: build
	LUMORA_WALK_SEED=$(SEED) LUMORA_WALK_STEPS=$(STEPS) LUMORA_WALK_SHRINK_SECONDS=$(SHRINK_SECONDS) \
	  xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/tests/app/test_app --gtest_filter='LookWalk.*'

# Compiles every library header on its own (a compile per header, so not part
# of the default build, which compiles each library's headers together).
check-headers: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target check-headers

# What the test suite costs: a clean build and test run in BUDGET_DIR, timed,
# with the most expensive test suites.
BUDGET_DIR ?= build-budget
test-budget: deps
	JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/test-budget $(BUDGET_DIR)

# Under a virtual X server, like the tests: the GUI and GPU benchmarks need a
# display, and a machine without a desktop has none.
bench: build
	@set -e; for b in $(BUILD_DIR)/bench/*/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; \
	  xvfb-run -a -s "-screen 0 1920x1080x24" "$$b"; done

# Our speed beside the peers' (ffplay, ffmpeg, OpenColorIO, write()) with
# everything pinned to CORES, from the binaries built already: it builds
# nothing, so run `make build` first.
CORES ?= 0,1
bench-peers:
	scripts/bench-peers --build $(BUILD_DIR) --cores $(CORES)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer; the
# leaks of third-party libraries listed in tests/lsan.supp are not reported.
# GCC 12's runtime takes a dynamic TLS block that happens to start 16 bytes
# into a page for one with a pre-2.25 glibc header and reads a bogus range
# from before it; the leak check at exit then crashes now and then ("Tracer
# caught signal 11"). Not intercepting __tls_get_addr avoids that; the leak
# check then no longer scans the dynamic TLS of loaded libraries.
# UndefinedBehaviorSanitizer only prints its reports and lets the process go
# on with exit status 0; halting on the first one makes it fail its test.
asan:
	ASAN_OPTIONS="intercept_tls_get_addr=0" \
	UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
	LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0" \
	  $(MAKE) test BUILD_DIR=build-asan CMAKE_FLAGS="-DLUMORA_SANITIZE=address,undefined -DLUMORA_BUILD_BENCH=OFF"

# The test suite under ThreadSanitizer; races inside the uninstrumented
# third-party libraries listed in tests/tsan.supp are not reported.
tsan:
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" \
	  $(MAKE) test BUILD_DIR=build-tsan CMAKE_FLAGS="-DLUMORA_SANITIZE=thread -DLUMORA_BUILD_BENCH=OFF"

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS on its
# seeds, JOBS targets at a time; scripts/run-fuzzers tells where findings and
# output are kept. Inputs may grow to FUZZ_MAX_LEN bytes: room for nesting
# bombs deep enough to overflow a parser's stack.
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 1048576
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DLUMORA_BUILD_FUZZ=ON -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target lumora_fuzzers
	JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_MAX_LEN=$(FUZZ_MAX_LEN) scripts/run-fuzzers

clean:
	rm -rf $(BUILD_DIR)
