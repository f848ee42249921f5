#!/usr/bin/env bash
# Builds the benchmark program in its own tree (build-bench, the preset "bench"), runs it and
# prints one table: per case ns/hop, real-time factor and the ratio to an FFTW transform pair, then the
# set-up times, the heap per instance and the project's goals. Extra arguments go to the benchmark program
# (for example --benchmark_filter=engine/); run build-bench/benchmarks/orvel_bench without --table-only to
# see every run. The history view's GPU case draws in a window: without a DISPLAY the program runs under
# Xvfb (with GLX, so that Mesa's llvmpipe stands in for a GPU).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="${ORVEL_BENCH_DIR:-$root/build-bench}"
configure bench
cmake --build "$build_dir" -j "$jobs" --target orvel_bench

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s '-screen 0 1920x1080x24'); fi

"${display[@]}" "$build_dir/benchmarks/orvel_bench" --table-only --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 "$@"
