#!/usr/bin/env bash
# Looks at the editor as a user does: builds the plug-in and orvel-editor-host, hosts the bundle under Xvfb
# (1920 x 1080, GLX) with audio running, resizes the host window with xdotool to each width and captures
# the real X window with ImageMagick's import.
#   scripts/look.sh [OUT_DIR] [WIDTH...]      default: build/look, widths 1000 1500
# The editor keeps its ratio, so a width W asks for W x W*0.56; the PNGs are OUT_DIR/editor-<W>x<H>.png with
# the size the editor really took. HOME points at a fresh folder, so the plug-in starts from defaults.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="${1:-$build_dir/look}"
shift || true
widths=("$@")
[ ${#widths[@]} -gt 0 ] || widths=(1000 1500)

configure release
cmake --build "$build_dir" -j "$jobs" --target orvel-editor-host >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

HOME="$home" xvfb-run -a -s '-screen 0 1920x1080x24 +extension GLX' bash -c '
  set -euo pipefail
  host="$1"; out="$2"; shift 2
  log="$out/host.log"
  "$host" --seconds 120 >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q "^window " "$log" && break; sleep 0.1; done
  id="$(sed -n "s/^window //p" "$log" | head -n 1)"
  [ -n "$id" ] || { cat "$log"; kill "$pid"; exit 1; }
  for w in "$@"; do
    xdotool windowsize "$id" "$w" $(( (w * 1120 + 1000) / 2000 ))
    sleep 1.5
    size="$(sed -n "s/^editor //p" "$log" | tail -n 1)"
    import -window "$id" "$out/editor-$size.png"
    echo "$out/editor-$size.png"
  done
  kill -TERM "$pid"; wait "$pid"
' look "$build_dir/tools/orvel-editor-host" "$out" "${widths[@]}"
