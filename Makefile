# The two commands of the README:  make run  and  make test.
# Both install what is missing (scripts/install-deps.sh), configure and build first.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
ARGS ?=
SANITIZE_DIR ?= build-sanitize
# The tests of the libraries without widgets, run once more under the sanitizers.
SANITIZED_TESTS ?= core_services_tests core_settings_tests core_compare_tests \
                   differs_text_tests link_protocol_tests link_tests \
                   differs_blockdiagram_model_tests securestore_tests \
                   differs_folder_tests differs_image_tests differs_blockdiagram_comparison_tests
# Qt and the font libraries keep caches until exit that the leak checker would report.
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

# Lets a second checkout reuse the compiler cache of the first.
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all deps configure build run test sanitize bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKELVANE_WERROR=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/Kelvane-desktop $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 600

sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_WERROR=ON \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DKELVANE_SANITIZE=ON -DKELVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target $(SANITIZED_TESTS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) --timeout 600 -E '_NOT_BUILT$$'

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
