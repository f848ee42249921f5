#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages, and the Space Grotesk font package from npm
# into .cache/npm (ignored by git). Quick when everything is already there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# the Space Grotesk version is pinned in one place, with the files' SHA-256: cmake/Fonts.cmake
space_grotesk_version="$(sed -n 's/^set(ORVEL_SPACE_GROTESK_VERSION \([0-9.]*\))$/\1/p' "$root/cmake/Fonts.cmake")"
[ -n "$space_grotesk_version" ] || { echo "no ORVEL_SPACE_GROTESK_VERSION in cmake/Fonts.cmake" >&2; exit 1; }

packages=(
  juce-modules-source cmake ninja-build g++ pkg-config ccache
  libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxcomposite-dev libxrender-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libflac-dev libfftw3-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core fontconfig-config fonts-jetbrains-mono
  imagemagick xdotool libgl1-mesa-dri
  libasound2-dev lilv-utils lv2file jalv jackd2
  dpkg-dev lintian help2man desktop-file-utils man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

# npm from Debian unless some npm is already on the path
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

space_grotesk_json="$root/.cache/npm/node_modules/@expo-google-fonts/space-grotesk/package.json"
if ! grep -qs "\"version\": \"$space_grotesk_version\"" "$space_grotesk_json"; then
  echo "installing: @expo-google-fonts/space-grotesk@$space_grotesk_version (npm, into .cache/npm)"
  mkdir -p "$root/.cache/npm"
  npm install --prefix "$root/.cache/npm" --no-save --no-audit --no-fund --ignore-scripts --loglevel=error \
    "@expo-google-fonts/space-grotesk@$space_grotesk_version" >/dev/null
fi
