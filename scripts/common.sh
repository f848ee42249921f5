# Shared by the build and test scripts: dependencies, and a build tree configured from one of the presets in
# CMakePresets.json (release, asan, tsan, fuzz, bench: the flags live there, not here).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVEL_BUILD_DIR:-$root/build}"
jobs="${ORVEL_JOBS:-2}"

"$root/scripts/install-deps.sh"

export CCACHE_SLOPPINESS=time_macros
# paths inside the checkout hash relative to it, so other checkouts of the project share the cache
export CCACHE_BASEDIR="$root"

# configure PRESET [cmake arguments...]: configures $build_dir from the preset (its own folder unless the script
# or the caller chose another).
configure() {
  local preset="$1"
  shift
  cmake -S "$root" --preset "$preset" -B "$build_dir" "$@" >/dev/null
}
