#!/usr/bin/env bash
# The LV2 plug-in in a real DAW, headless: Debian's Ardour 7 makes a session with a mono or a stereo track of
# pink noise and the plug-in on it, the plug-in's saved settings are set as a user's project holds them, and the
# session is opened in a fresh Ardour process and exported, which restores the plug-in's state after the host
# has prepared it. The export is compared sample by sample with what orvel-render makes of the same input at the
# same settings (the processor on its own, its latency compensated, as Ardour compensates the plug-in's),
# started as many samples ahead of the region as Ardour ran the plug-in before the export (found by trying).
#
#   ./scripts/ardour-session.sh [QUALITY [DEPTH]]   # QUALITY 0 LOW LAT, 1 NORMAL, 2 HIGH (default 2); DEPTH 0..1 (0)
#
# Needs Debian's `ardour` (ardour7-lua, ardour7-export) and a build (./scripts/build.sh). Writes build/ardour/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
quality="${1:-2}"
depth="${2:-0}"

for program in ardour7-lua ardour7-export python3; do
  command -v "$program" >/dev/null || { echo "needs $program (Debian: apt-get install ardour python3)" >&2; exit 2; }
done
lv2="$build/OrvelPlugin_artefacts/Release/LV2"
[[ -d "$lv2/Tesmar ORVEL.lv2" ]] || { echo "no LV2 bundle in $lv2: build first" >&2; exit 2; }

out="$build/ardour"
rm -rf "$out"
mkdir -p "$out/home"
export HOME="$out/home"   # a user folder of its own: no default preset, no boot log of the real user
export LV2_PATH="$lv2"
export PLUGIN_URI="https://tesmar.audio/plugins/orvel"
tool="$root/scripts/ardour/session_tool.py"
names=(LOW_LAT NORMAL HIGH)
sizes=(1024 2048 4096)

for layout in mono stereo; do
  session="$out/$layout"
  export SESSION_DIR="$session" SESSION_NAME="$layout" TRACK_CHANNELS=$([[ $layout == mono ]] && echo 1 || echo 2)
  ardour7-lua "$root/scripts/ardour/make-session.lua" >"$out/$layout-make.log" 2>&1 || { cat "$out/$layout-make.log"; exit 1; }
  python3 "$tool" prepare "$session" "$quality" "$depth"

  # Ardour's own exports sometimes abort at exit after writing the file: try again
  for attempt in 1 2 3; do
    rm -f "$session/export.wav"
    ardour7-export -b float -o "$session/export.wav" "$session" "$layout" >"$out/$layout-export.log" 2>&1 || true
    [[ -s "$session/export.wav" ]] && break
  done
  [[ -s "$session/export.wav" ]] || { cat "$out/$layout-export.log"; exit 1; }

  python3 "$tool" input "$session" >/dev/null
  lead="$(python3 "$tool" reference "$session" "$build/tools/orvel-render" "${names[$quality]/_/ }" "$depth" "${sizes[$quality]}")"
  echo "$layout track, ${names[$quality]/_/ }, depth $depth, restored by Ardour and exported, against orvel-render" \
    "(its hop grid $lead samples ahead of the region):"
  python3 "$tool" compare "$session" "$session/reference.wav" | sed 's/^/  /'
done
