#!/usr/bin/env bash
# Compares this checkout's engine with the engine of another revision (default HEAD, so that uncommitted
# changes are what is measured): both built into one program that runs them turn about on the benchmark
# programme, so that other work on the machine weighs on both alike. Prints the CPU time per hop of each, their
# ratio and whether their outputs are bit-identical. Further arguments go to the program:
# --fft N (2048), --mode M (0 L/R, 1 linked, 2 M/S, -1 mono), --block B (N / 8), --seconds S (30).
#   ./scripts/engine-ab.sh              # working tree against HEAD
#   ./scripts/engine-ab.sh main~3 --block 32
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

revision=HEAD
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then revision="$1"; shift; fi

build_dir="${ORVEL_AB_DIR:-$root/build-ab}"
baseline="$build_dir/baseline"
rm -rf "$baseline"
mkdir -p "$baseline"
# (-m: the files get the time of extraction, so that the build sees them as changed whatever revision was there)
git -C "$root" archive "$revision" engine | tar -x -m -C "$baseline"

configure bench -DORVEL_AB_BASELINE="$baseline"
cmake --build "$build_dir" -j "$jobs" --target orvel_engine_ab
echo "baseline: $(git -C "$root" rev-parse --short "$revision")"
"$build_dir/benchmarks/orvel_engine_ab" "$@"
