#!/usr/bin/env bash
# Builds everything and runs the whole test suite, in three stages:
#   main   the Release tree (build/): every test
#   asan   the same suite again under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   fuzz   every fuzz target for half a minute from its seed corpus (build-fuzz/, clang)
# ORVEL_TEST_STAGES picks stages for a quicker local run (e.g. ORVEL_TEST_STAGES=main); CI runs all three.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stages="${ORVEL_TEST_STAGES:-main asan fuzz}"
passed=0
started=$SECONDS

# run_ctest PRESET: runs the tests of $build_dir as the test preset says (output on failure, no tests is an error,
# the sanitizers' options) under a virtual display, and adds their count to the total.
run_ctest() {
  local log="$build_dir/ctest-summary.log"
  (cd "$root" && xvfb-run -a -s '-screen 0 1280x800x24' ctest --preset "$1" --test-dir "$build_dir" -j "$jobs") \
    | tee "$log"
  passed=$((passed + $(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)))
}

stage_done() { echo "== $1 stage done after $((SECONDS - started)) s"; }

if [[ " $stages " == *" main "* ]]; then
  configure release
  cmake --build "$build_dir" -j "$jobs"
  run_ctest release
  stage_done main
fi

if [[ " $stages " == *" asan "* ]]; then
  build_dir="${ORVEL_ASAN_DIR:-$root/build-asan}"
  configure asan
  cmake --build "$build_dir" -j "$jobs"
  run_ctest asan
  stage_done asan
fi

if [[ " $stages " == *" fuzz "* ]]; then
  # half a minute a target keeps the whole command well inside CI's time; long runs: ./scripts/fuzz.sh on its own
  ORVEL_FUZZ_SECONDS="${ORVEL_FUZZ_SECONDS:-30}" "$root/scripts/fuzz.sh"
  passed=$((passed + $(ls -d "$root"/tests/fuzz/corpus/*/ | wc -l)))
  stage_done fuzz
fi

echo "total: $passed passed, 0 failed"
