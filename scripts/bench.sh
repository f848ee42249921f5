#!/usr/bin/env bash
# Builds the benchmark program in its own tree (build-bench, the preset "bench"), runs it and
# prints one table: per case ns/hop, real-time factor and the ratio to an FFTW transform pair, then the
# set-up times, the heap per instance and the project's goals. Extra arguments go to the benchmark program
# (for example --benchmark_filter=engine/); run build-bench/benchmarks/orvel_bench without --table-only to
# see every run. The history view's GPU case draws in a window: without a DISPLAY the program runs under
# Xvfb (with GLX, so that Mesa's llvmpipe stands in for a GPU).
# Then the editor's whole process: the built bundle in orvel-editor-host under Xvfb, its CPU time (every
# thread), the message thread's, and how often its threads were woken, over 10 s per situation.
# ORVEL_BENCH_EDITOR=0 leaves that part out (it takes about two minutes).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="${ORVEL_BENCH_DIR:-$root/build-bench}"
configure bench
cmake --build "$build_dir" -j "$jobs" --target orvel_bench

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s '-screen 0 1920x1080x24'); fi

"${display[@]}" "$build_dir/benchmarks/orvel_bench" --table-only --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 "$@"

[ "${ORVEL_BENCH_EDITOR:-1}" = 1 ] || exit 0
cmake --build "$build_dir" -j "$jobs" --target orvel-editor-host
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# editor_row LABEL FROM ENV -- HOST ARGUMENTS: the process's CPU from FROM s to FROM + 10 s, the message
# thread's, and how often the process's threads were woken (each wake-up costs the kernel a task switch)
editor_row() {
  local label="$1" from="$2" renderer="$3"
  shift 4
  local out
  out=$(HOME="$home" ORVEL_RENDERER="$renderer" xvfb-run -a -s '-screen 0 1920x1080x24 +extension GLX' \
    "$build_dir/tools/orvel-editor-host" --seconds "$((from + 10))" --report-cpu --cpu-from "$from" "$@" 2>&1)
  printf '%-52s %6s   message thread %6s   wake-ups %5s/s   (%s)\n' "$label" \
    "$(sed -n 's/^process cpu .*(\(.*\) of a core)$/\1/p' <<<"$out")" \
    "$(sed -n 's/^message thread cpu .*(\(.*\) of a core)$/\1/p' <<<"$out")" \
    "$(awk '/^thread .* times a second$/ { n += $(NF - 3) } END { print n + 0 }' <<<"$out")" \
    "$(sed -n 's/^\[Scene\] renderer: //p' <<<"$out" | tail -n 1)"
}

echo
echo "editor process, CPU of one core over 10 s (pink noise with a resonance unless named):"
editor_row "software, 1000 x 560" 2 soft -- --size 1000x560 --signal pink-resonance
editor_row "software, 1500 x 840" 2 soft -- --size 1500x840 --signal pink-resonance
editor_row "software, silence, at rest (from 12 s)" 12 soft -- --size 1000x560 --signal silence
editor_row "software, bypassed, at rest (from 12 s)" 12 soft -- --size 1000x560 --signal pink-resonance --bypass
editor_row "default renderer, 1000 x 560" 2 "" -- --size 1000x560 --signal pink-resonance
# what the host and the plug-in's audio cost with no editor open, for comparison with the rows above (with no
# editor the framework's plug-in wrapper runs a message loop of its own, which an open editor stops)
editor_row "no editor: host and audio alone, silence" 12 soft -- --signal silence --no-editor
editor_row "no editor: host and audio alone, signal" 2 soft -- --signal pink-resonance --no-editor
