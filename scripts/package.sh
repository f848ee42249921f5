#!/usr/bin/env bash
# Builds the release packages into build/packages/: the Debian package (tesmar-orvel_VERSION_ARCH.deb, for
# /usr) and the per-user tarball (tesmar-orvel-VERSION-linux-ARCH.tar.gz: vst3/, lv2/, bin/, share/, INSTALL),
# both by CPack from the install rules in cmake/Install.cmake.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

configure release
cmake --build "$build_dir" -j "$jobs" --target OrvelPlugin_VST3 OrvelPlugin_LV2 OrvelPlugin_Standalone orvel-render \
  orvel_man_pages
rm -rf "$build_dir/packages"
(cd "$build_dir" && cpack --config CPackConfig.cmake)
ls -l "$build_dir/packages/"*.deb "$build_dir/packages/"*.tar.gz
