# cpack (scripts/package.sh): from the same install rules (cmake/Install.cmake), into build/packages/,
#   tesmar-orvel_<version>_<arch>.deb         for /usr: library dependencies from dpkg-shlibdeps, section sound
#   tesmar-orvel-<version>-linux-<arch>.tar.gz for one user: vst3/, lv2/, bin/, share/ and an INSTALL note
# The version is the one of project(); the binaries are stripped.

set(CPACK_PACKAGE_NAME "${ORVEL_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "Tesmar")
set(CPACK_PACKAGE_CONTACT "Tesmar <support@tesmar.audio>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tesmar.audio/orvel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resonance suppressor audio plug-in (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_THREADS 2)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tesmar <support@tesmar.audio>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# the long description under the summary (cpack indents it; an empty line parts two paragraphs)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tesmar ORVEL finds the narrow spectral peaks in a mix that stand out and
persist (harsh vocal resonances, ringing drums, boomy rooms) and cuts them
dynamically while they last, protecting harmonic series and steady low
tones. Its latency is the FFT size of the chosen quality (1024 to 4096
samples).

This package holds the VST3 plug-in (in /usr/lib/vst3), the LV2 plug-in
(in /usr/lib/lv2), the standalone program orvel with its desktop menu entry,
and orvel-render, which renders WAV, AIFF and FLAC files from the shell
through the same processor.")

# the tarball's name and top folder, and the layout of each package (read when cpack installs into it)
set(CPACK_ARCHIVE_TGZ_FILE_NAME "${ORVEL_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${JUCE_TARGET_ARCHITECTURE}")
configure_file("${CMAKE_SOURCE_DIR}/packaging/CPackOptions.cmake.in" "${CMAKE_BINARY_DIR}/packaging/CPackOptions.cmake"
    @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/packaging/CPackOptions.cmake")

include(CPack)
