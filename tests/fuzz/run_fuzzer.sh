#!/bin/sh
# Runs one harness for a bounded time from its seeds.
#   run_fuzzer.sh HARNESS SEED_DIR WORK_DIR NAME SECONDS
# FUZZ_SECONDS in the environment overrides SECONDS.  New inputs go to
# WORK_DIR/fuzz-corpus/NAME, a crashing input to WORK_DIR/fuzz-crashes/NAME-*; the exit
# status is libFuzzer's, non-zero on any crash, leak, timeout or broken invariant.
set -eu
harness=$1 seeds=$2 work=$3 name=$4 seconds=${FUZZ_SECONDS:-$5}
mkdir -p "$work/fuzz-corpus/$name" "$work/fuzz-crashes"
exec "$harness" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/fuzz-crashes/$name-" "$work/fuzz-corpus/$name" "$seeds"
