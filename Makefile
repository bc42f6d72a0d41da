# Set-up and everyday commands.  Everything goes through CMake; see README.md.
#   make run    build everything and print the tide series of a sample station
#   make test   configure, build and run every test
#   make test-sanitize   the same suite under ASan+UBSan and under TSan

BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# The Python tests need numpy; Debian's interpreter has it from python3-numpy.
PYTHON ?= $(shell test -x /usr/bin/python3 && echo /usr/bin/python3 || command -v python3)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-sanitize test-asan test-tsan bench clean

all: build

# Installs missing Debian packages when run as root; otherwise names them.
deps:
	@bash .ci/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@sh tools/demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD)-asan -DORVADEL_SANITIZE=ON -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(BUILD)-tsan -DORVADEL_TSAN=ON -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_FLAGS)
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS)

test-sanitize: test-asan test-tsan

# Release build of the library and the benchmarks; every benchmark is repeated and the
# repetitions are interleaved, so that the medians of a target and of its floor come from
# the same stretch of a noisy machine.  All repetitions go to $(BUILD)-bench/bench.json;
# the console shows the aggregates and, at the end, the two target ratios.
BENCH_FLAGS ?= --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
               --benchmark_min_time=0.25 --benchmark_display_aggregates_only=true

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DORVADEL_BUILD_BENCH=ON -DORVADEL_BUILD_TESTS=OFF -DORVADEL_BUILD_TOOLS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/orvadel_bench --benchmark_out=$(BUILD)-bench/bench.json \
	  --benchmark_out_format=json $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-bench
