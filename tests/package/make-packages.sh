#!/usr/bin/env bash
# Makes the packages from the built tree, with the same cpack run as scripts/package.sh, and unpacks them once for
# the package tests:
#   OUT/packages/  the .deb and the .tar.gz
#   OUT/root/      the .deb unpacked with dpkg-deb -x, as it lands under /
#   OUT/tarball/   the tarball unpacked
set -euo pipefail
build="$1"
out="$2"

rm -rf "$out"
mkdir -p "$out/root" "$out/tarball"
if ! (cd "$build" && cpack --config CPackConfig.cmake -B "$out/packages") >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
debs=("$out"/packages/*.deb)
tarballs=("$out"/packages/*.tar.gz)
[ ${#debs[@]} -eq 1 ] && [ ${#tarballs[@]} -eq 1 ] || { echo "expected one .deb and one .tar.gz" >&2; exit 1; }
dpkg-deb -x "${debs[0]}" "$out/root"
tar -xzf "${tarballs[0]}" -C "$out/tarball"
ls -l "$out/packages"
