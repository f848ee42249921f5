#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own tree (build-fuzz, the preset "fuzz": ASan + UBSan) and runs
# each target that has a seed corpus in tests/fuzz/corpus/<name>/ for a fixed time with a fixed seed. New inputs go to
# build-fuzz/fuzz-work/<name>/, so the committed corpus stays as it is. A failing input is left in
# build-fuzz/fuzz-artifacts/: copy it into tests/fixtures/fuzz/<name>/, where the regular tests replay it,
# and fix the cause.
#   ORVEL_FUZZ_SECONDS  seconds per target (default 60)
#   extra arguments     passed to every target (e.g. -max_total_time=1800 for a long local run)
# The document targets (preset, state, ab, settings) take inputs up to 64 kB, a preset file's size limit (and
# a settings file's); the processor target's inputs are sessions of host calls, up to 4 kB.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="${ORVEL_FUZZ_DIR:-$root/build-fuzz}"
seconds="${ORVEL_FUZZ_SECONDS:-60}"
configure fuzz

targets=()
for corpus in "$root"/tests/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build_dir/fuzz-artifacts"
for name in "${targets[@]}"; do
  work="$build_dir/fuzz-work/$name"
  rm -rf "$work"
  mkdir -p "$work"
  max_len=65536
  [ "$name" = processor ] && max_len=4096
  echo "fuzz_$name: $seconds s from tests/fuzz/corpus/$name"
  "$build_dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -seed=1 -max_len="$max_len" -timeout=60 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build_dir/fuzz-artifacts/$name-" "$work" "$root/tests/fuzz/corpus/$name" "$@" \
    2>"$build_dir/fuzz-$name.log" || { tail -n 60 "$build_dir/fuzz-$name.log"; exit 1; }
  grep -E "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)" "$build_dir/fuzz-$name.log" || true
done
