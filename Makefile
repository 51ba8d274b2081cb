# The two commands of the README:  make run  and  make test.
# Both install what is missing (scripts/install-deps.sh), configure and build first; only the
# tests (and the benchmarks) need Node.js, npm and the S3 test server.
#   make run   builds the program optimised in build/ and starts it.
#   make test  builds the product, the tests and the tools the tests run once more in
#              build-test/ under AddressSanitizer and UndefinedBehaviorSanitizer, with warnings
#              as errors, and runs every test there: one build serves both the tests and the
#              sanitizers.

BUILD_DIR ?= build
TEST_DIR ?= build-test
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
ARGS ?=
# Qt and the font libraries keep caches until exit that the leak checker would report. The
# tests that run the real program preload a probe ahead of the sanitizer's runtime, which is
# loaded right after it with the program. The runtime's own record of dynamic thread-local
# blocks guesses their bounds from a header this C library no longer writes, and a wrong
# guess crashes the leak check at exit now and then ("Tracer caught signal 11"); without
# that record the blocks are still reached, as the heap blocks they are.
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=0:strict_string_checks=1:verify_asan_link_order=0:intercept_tls_get_addr=0
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

# Lets a second checkout reuse the compiler cache of the first: paths relative to the checkout,
# and the build folder left out of the hash, which debug information would otherwise add.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build run test bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# Only what the program needs: the programs, their bundles and the context-menu library.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target program

run: build
	$(BUILD_DIR)/bin/Kelvane-desktop $(ARGS)

test:
	KELVANE_BUILD_DIR=$(TEST_DIR) bash scripts/install-deps.sh --tests
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_WERROR=ON \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DKELVANE_SANITIZE=ON \
	    -DKELVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) --timeout 600

bench: configure
	KELVANE_BUILD_DIR=$(BUILD_DIR) bash scripts/install-deps.sh --tests
	cmake --build $(BUILD_DIR) -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR)
