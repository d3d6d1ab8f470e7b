# Front door of the project. `make test` works on a fresh Debian machine:
# it installs what is missing, configures, builds and runs the whole suite.
# Every target that configures waits for the set-up (`deps`), so each works
# with any -j; tests/make-order.sh checks that.
BUILD_DIR    ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS         ?= 2
CMAKE_FLAGS  ?=

# What runs the suites needs no display (the tests also choose the offscreen
# platform themselves); the demo opens its window on the user's display.
test sanitize bench fuzz: export QT_QPA_PLATFORM ?= offscreen

.PHONY: all deps configure build test sanitize bench fuzz demo designer clean format

all: build

deps:
	@scripts/install-deps.sh

# The set-up is an order-only prerequisite: it runs first, every time, but
# does not make an existing configuration out of date.
$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --no-tests=error

$(SANITIZE_DIR)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMARA_SANITIZE=ON $(CMAKE_FLAGS)

sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(SANITIZE_DIR) -j $(JOBS) --output-on-failure --no-tests=error

# Each fuzz target runs FUZZ_SECONDS from its seed corpus in tests/data/fuzz/;
# what it finds goes to $(FUZZ_DIR)/artifacts/, its growing corpus to
# $(FUZZ_DIR)/corpus/.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLUMARA_FUZZ=ON -DBUILD_TESTING=OFF -DLUMARA_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for target in $$(ls fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$$//'); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target $(FUZZ_DIR)/artifacts; \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/bin/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$target- -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$target tests/data/fuzz/$$target || exit 1; \
	done

# Builds and opens the demonstration program, from demo/ so that maps/ resolves.
demo: build
	cd demo && $(abspath $(BUILD_DIR))/bin/LumaraDemo

# All benchmarks, then the scale figures (bench/figures.sh: whole-process
# loads, bytes per object and vertex, paint, pick, GDAL when installed).
bench: build
	$(BUILD_DIR)/bin/lumara_bench --benchmark_min_time=0.2
	BUILD_DIR=$(BUILD_DIR) bench/figures.sh

# Qt Designer with the four components in its widget box, on the user's display.
DESIGNER ?= /usr/lib/qt6/bin/designer
designer: build
	QT_PLUGIN_PATH=$(abspath $(BUILD_DIR))/plugins $(DESIGNER)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
