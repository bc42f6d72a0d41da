# Set-up and everyday commands.  Everything goes through CMake; see README.md and the
# manual (make docs, docs/installing.md).
#   make run    build the tool alone (not the tests) and print the tide series of a sample
#               station (tools/demo.sh)
#   make test   check the formatting, then configure, build and run every test: the suite
#               (with the floating-point contract and the VEX check of the binaries), the
#               suite again with the portable kernels and the unit suite built by clang
#               (both bit for bit the default build's golden dump: the ten routines and the
#               engine's calls), each fuzz harness for 20 s (clang build), the threads
#               test under ThreadSanitizer and, under AddressSanitizer, the interpreter's
#               exit while daemon threads are inside engine calls
#   make docs   build the manual into build/docs/ (index.html), offline
#   make fuzz   run each fuzz harness for FUZZ_SECONDS (default 60)
#   make test-sanitize   the whole suite under ASan+UBSan and under TSan
#   make format-check    clang-format's verdict on the C and C++ sources; make format applies it

BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# The Python tests need numpy; Debian's interpreter has it from python3-numpy.
PYTHON ?= $(shell test -x /usr/bin/python3 && echo /usr/bin/python3 || command -v python3)
CMAKE_FLAGS ?=
# These are developer builds: warnings are errors in every one of them (a plain CMake
# build makes them errors only at top level in Debug).
DEV_FLAGS ?= -DORVADEL_WERROR=ON
# The fuzz harnesses need clang's libFuzzer.
FUZZ_CC ?= clang
FUZZ_CXX ?= clang++
FUZZ_SECONDS ?= 60

.PHONY: all deps build docs run test test-sanitize test-asan test-tsan bench clean \
        fuzz fuzz-build tsan-threads-build asan-exit-build scalar-build clang-build format \
        format-check

all: build

# Installs missing Debian packages when run as root; otherwise names them.
deps:
	@bash .ci/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DPython3_EXECUTABLE=$(PYTHON) $(DEV_FLAGS) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The manual (docs/): Sphinx and Doxygen over the pages, the headers and the package's
# docstrings, with figures drawn by the library itself.  make test builds it too (the
# test docs.manual), with warnings as errors and every example run.
docs: build
	cmake --build $(BUILD) --target docs

# The configure and build output goes to $(BUILD)/build.log (shown only on a failure),
# so that the demonstration is what a new user sees.  Only the targets the demonstration
# runs are built (the tool, and with it the libraries it links), not the test suite.
RUN_TARGETS ?= orvadel_tool

run: deps
	@mkdir -p $(BUILD)
	@echo "building in $(BUILD) (log: $(BUILD)/build.log) ..."
	@{ test -f $(BUILD)/CMakeCache.txt || \
	   cmake -S . -B $(BUILD) -DPython3_EXECUTABLE=$(PYTHON) $(DEV_FLAGS) $(CMAKE_FLAGS); } > $(BUILD)/build.log 2>&1 && \
	 cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS) >> $(BUILD)/build.log 2>&1 || \
	 { tail -n 40 $(BUILD)/build.log; echo "the build failed: see $(BUILD)/build.log"; exit 1; }
	@echo
	@sh tools/demo.sh $(BUILD)

test: format-check build scalar-build clang-build fuzz-build tsan-threads-build asan-exit-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(BUILD)/tests/golden/orvadel_golden_dump $(GOLDEN_DUMP)
	cd $(BUILD)-scalar && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD)-clang && ctest -L unit --output-on-failure -j $(JOBS)
	cd $(BUILD)-fuzz && FUZZ_SECONDS=20 ctest -L fuzz --output-on-failure -j $(JOBS) --timeout 600
	cd $(BUILD)-tsan && ctest -L threads --output-on-failure
	cd $(BUILD)-asan-exit && ctest -L asan_python --output-on-failure

# The tests that build the sources afresh with the compilers alone (the subproject and
# engine-less builds of tests/install, the fast-math refusals of tests/contract) come out
# the same in every GCC build: the default build runs them, the portable-kernel and
# sanitizer builds leave them out.  The clang build runs them with its own compilers.
SECOND_BUILD_FLAGS ?= -DORVADEL_TEST_FRESH_BUILDS=OFF

# The portable kernels (ORVADEL_SCALAR_KERNELS) in a build of their own: its suite runs
# as the default build's does, and golden.same_bits_as_reference requires every routine's
# outputs over the golden case sets and the engine's calls to be, byte for byte, those the
# default build wrote into $(GOLDEN_DUMP) just before.
GOLDEN_DUMP = $(abspath $(BUILD))/golden-dump.bin

$(BUILD)-scalar/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD)-scalar -DORVADEL_SCALAR_KERNELS=ON \
	  -DORVADEL_GOLDEN_REFERENCE=$(GOLDEN_DUMP) -DPython3_EXECUTABLE=$(PYTHON) \
	  $(SECOND_BUILD_FLAGS) $(DEV_FLAGS) $(CMAKE_FLAGS)

scalar-build: deps $(BUILD)-scalar/CMakeCache.txt
	cmake --build $(BUILD)-scalar -j $(JOBS)

# The same sources compiled by clang (Debian's clang 14): its unit suite runs, and
# golden.same_bits_as_reference holds it to GCC's $(GOLDEN_DUMP) in the same way.
CLANG_CC ?= clang
CLANG_CXX ?= clang++

# Only its unit suite runs, so the tool's tests (label host) are not built there.
$(BUILD)-clang/CMakeCache.txt: | deps
	CC=$(CLANG_CC) CXX=$(CLANG_CXX) cmake -S . -B $(BUILD)-clang \
	  -DORVADEL_GOLDEN_REFERENCE=$(GOLDEN_DUMP) -DPython3_EXECUTABLE=$(PYTHON) \
	  -DORVADEL_BUILD_TOOL_TESTS=OFF $(DEV_FLAGS) $(CMAKE_FLAGS)

clang-build: deps $(BUILD)-clang/CMakeCache.txt
	cmake --build $(BUILD)-clang -j $(JOBS)

# The harnesses and the core, compiled by clang with libFuzzer, ASan and UBSan.
$(BUILD)-fuzz/CMakeCache.txt: | deps
	CC=$(FUZZ_CC) CXX=$(FUZZ_CXX) cmake -S . -B $(BUILD)-fuzz -DORVADEL_FUZZ=ON \
	  -DORVADEL_BUILD_TESTS=OFF -DORVADEL_BUILD_TOOLS=OFF $(DEV_FLAGS) $(CMAKE_FLAGS)

fuzz-build: deps $(BUILD)-fuzz/CMakeCache.txt
	cmake --build $(BUILD)-fuzz -j $(JOBS)

fuzz: fuzz-build
	cd $(BUILD)-fuzz && FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -L fuzz --output-on-failure -j $(JOBS) \
	  --timeout $$(( $(FUZZ_SECONDS) + 600 ))

# Only the threads test of the ThreadSanitizer build; test-tsan builds the rest there.
tsan-threads-build: deps
	cmake -S . -B $(BUILD)-tsan -DORVADEL_TSAN=ON -DPython3_EXECUTABLE=$(PYTHON) \
	  $(SECOND_BUILD_FLAGS) $(DEV_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-tsan -j $(JOBS) --target pure_routines_threads_test engine_threads_test

# The engine alone under AddressSanitizer, unoptimised so that it builds in seconds, for
# the one Python test of such a build (python.exit_during_calls, which preloads the ASan
# runtime into the interpreter); test-asan runs the same test with its whole suite.
asan-exit-build: deps
	cmake -S . -B $(BUILD)-asan-exit -DORVADEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DORVADEL_BUILD_TOOLS=OFF -DPython3_EXECUTABLE=$(PYTHON) $(DEV_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan-exit -j $(JOBS) --target orvadel_engine

test-asan: deps
	cmake -S . -B $(BUILD)-asan -DORVADEL_SANITIZE=ON -DPython3_EXECUTABLE=$(PYTHON) \
	  $(SECOND_BUILD_FLAGS) $(DEV_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(BUILD)-tsan -DORVADEL_TSAN=ON -DPython3_EXECUTABLE=$(PYTHON) \
	  $(SECOND_BUILD_FLAGS) $(DEV_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS)

test-sanitize: test-asan test-tsan

# Release build of the library and the benchmarks; every benchmark is repeated and the
# repetitions are interleaved, so that the medians of a target and of its floor come from
# the same stretch of a noisy machine.  All repetitions go to $(BUILD)-bench/bench.json;
# the console shows the aggregates and, at the end, the two target ratios.  Then the
# Python package's overhead over the engine for calls of 10^6 elements.  The build also
# makes $(BUILD)-bench/bench/orvadel_precise_accuracy (the series' Sun, Moon and tide
# against ERFA's; figures, not timings), which is left to be run by hand.
BENCH_FLAGS ?= --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
               --benchmark_min_time=0.25 --benchmark_display_aggregates_only=true

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DORVADEL_BUILD_BENCH=ON -DORVADEL_BUILD_TESTS=OFF -DORVADEL_BUILD_TOOLS=OFF $(DEV_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/orvadel_bench --benchmark_out=$(BUILD)-bench/bench.json \
	  --benchmark_out_format=json $(BENCH_FLAGS)
	$(BUILD)-bench/bench/orvadel_precise_bench --benchmark_out=$(BUILD)-bench/precise_bench.json \
	  --benchmark_out_format=json $(BENCH_FLAGS)
	$(PYTHON) bench/python_overhead.py --build $(BUILD)-bench

# clang-format (Debian's clang-format 14, style in .clang-format) over every C and C++
# source that git tracks: format-check reports each file it would change and fails,
# format rewrites them in place.
CLANG_FORMAT ?= clang-format
FORMAT_SOURCES = $(shell git ls-files '*.cpp' '*.hpp' '*.h' '*.c')

format-check: deps
	@test -n "$(FORMAT_SOURCES)" || { echo "git ls-files lists no C or C++ source" >&2; exit 1; }
	$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_SOURCES)

format:
	@test -n "$(FORMAT_SOURCES)" || { echo "git ls-files lists no C or C++ source" >&2; exit 1; }
	$(CLANG_FORMAT) -i $(FORMAT_SOURCES)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-bench $(BUILD)-fuzz $(BUILD)-scalar \
	  $(BUILD)-clang $(BUILD)-asan-exit
