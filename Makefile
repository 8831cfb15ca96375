# Lumora: set-up, build, test and benchmark entry points.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test bench asan tsan clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j $(JOBS)

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/*/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b"; done

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test BUILD_DIR=build-asan CMAKE_FLAGS="-DLUMORA_SANITIZE=address,undefined -DLUMORA_BUILD_BENCH=OFF"

# The test suite under ThreadSanitizer.
tsan:
	$(MAKE) test BUILD_DIR=build-tsan CMAKE_FLAGS="-DLUMORA_SANITIZE=thread -DLUMORA_BUILD_BENCH=OFF"

clean:
	rm -rf $(BUILD_DIR)
