#!/usr/bin/env bash
# Builds the plug-in in its three formats and installs them: "Tesmar ORVEL.vst3" into ~/.vst3,
# "Tesmar ORVEL.lv2" into ~/.lv2 and the standalone program into ~/.local/lib/tesmar-orvel with a link
# ~/.local/bin/orvel; then builds orvel-render and renders its demonstration into build/demo.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

configure release
cmake --build "$build_dir" -j "$jobs" --target OrvelPlugin_VST3 OrvelPlugin_LV2 OrvelPlugin_Standalone orvel-render

artefacts="$build_dir/OrvelPlugin_artefacts/Release"

# replaces a previous copy as a whole, so nothing of an older version stays behind
install_copy() {
  mkdir -p "$2"
  rm -rf "${2:?}/$(basename "$1")"
  cp -R "$1" "$2/"
  echo "installed: $2/$(basename "$1")"
}

install_copy "$artefacts/VST3/Tesmar ORVEL.vst3" "$HOME/.vst3"
install_copy "$artefacts/LV2/Tesmar ORVEL.lv2" "$HOME/.lv2"
# the program lives with its licence texts (its about window finds them beside it); ~/.local/bin links to it
install_copy "$artefacts/Standalone" "$HOME/.local/lib/tesmar-orvel"
mkdir -p "$HOME/.local/bin"
ln -sfn "$HOME/.local/lib/tesmar-orvel/Standalone/orvel" "$HOME/.local/bin/orvel"
echo "installed: $HOME/.local/bin/orvel -> $HOME/.local/lib/tesmar-orvel/Standalone/orvel"

"$build_dir/tools/orvel-render" --demo "$build_dir/demo"
echo "orvel-render: $build_dir/tools/orvel-render (see --help)"
