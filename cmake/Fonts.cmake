# The kit's six typefaces, compiled into the module as binary data. Nothing of them lives in the repository:
# JetBrains Mono comes from Debian's fonts-jetbrains-mono, Space Grotesk from the npm package
# @expo-google-fonts/space-grotesk (pinned below), which scripts/install-deps.sh installs into .cache/npm.
# Each file is checked by SHA-256; a missing or different file stops the configure step. Both families are
# under the SIL Open Font License 1.1; its text goes into the bundle's Contents/Resources/Licenses.

# the one place of this version (scripts/install-deps.sh reads it from this line)
set(ORVEL_SPACE_GROTESK_VERSION 0.4.1)
set(ORVEL_JETBRAINS_MONO_DIR "/usr/share/fonts/truetype/jetbrains-mono" CACHE PATH
    "Folder holding JetBrains Mono's static TTFs (Debian fonts-jetbrains-mono)")
set(ORVEL_SPACE_GROTESK_DIR
    "${CMAKE_SOURCE_DIR}/.cache/npm/node_modules/@expo-google-fonts/space-grotesk" CACHE PATH
    "Folder of the npm package @expo-google-fonts/space-grotesk ${ORVEL_SPACE_GROTESK_VERSION}")

# name | file | SHA-256
set(orvel_font_table
    "JetBrainsMono-Regular|${ORVEL_JETBRAINS_MONO_DIR}/JetBrainsMono-Regular.ttf|a3014fb90ae8ddfbdfc778de75f95b49a857947fde5335ab3f50b6d56eb517be"
    "JetBrainsMono-Medium|${ORVEL_JETBRAINS_MONO_DIR}/JetBrainsMono-Medium.ttf|9c99efc72a85799cb92f234fdefaad72641f9741b8a00df6c5fbcac7831b6ec8"
    "JetBrainsMono-Bold|${ORVEL_JETBRAINS_MONO_DIR}/JetBrainsMono-Bold.ttf|3481028266ee80741bfa96beaa4ce2ea1c6beebf89979d3e64e039c4d83822d1"
    "JetBrainsMono-ExtraBold|${ORVEL_JETBRAINS_MONO_DIR}/JetBrainsMono-ExtraBold.ttf|74ebd63c182d6b57059e2ee46733c8810b2c4deb3ebbce821fc0b82cfab3cd14"
    "SpaceGrotesk-Medium|${ORVEL_SPACE_GROTESK_DIR}/500Medium/SpaceGrotesk_500Medium.ttf|d8135bce6603398f3d0cdb478a018d7fa869b0168d037a9408cad23e030bfa7a"
    "SpaceGrotesk-Bold|${ORVEL_SPACE_GROTESK_DIR}/700Bold/SpaceGrotesk_700Bold.ttf|8fb63865c6afd083723dc1775548306b7751f20397bebcb79646032c598c81b9")

set(orvel_font_dir "${CMAKE_BINARY_DIR}/fonts")
file(MAKE_DIRECTORY "${orvel_font_dir}")
set(orvel_font_files)
foreach(entry IN LISTS orvel_font_table)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 expected)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Font ${name} not found at ${source}.\n"
                            "Run scripts/install-deps.sh (it installs Debian's fonts-jetbrains-mono and the npm "
                            "package @expo-google-fonts/space-grotesk@${ORVEL_SPACE_GROTESK_VERSION} into .cache/npm), "
                            "or point ORVEL_JETBRAINS_MONO_DIR / ORVEL_SPACE_GROTESK_DIR at the fonts.")
    endif()
    file(SHA256 "${source}" actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "Font ${name} at ${source} has SHA-256 ${actual}, expected ${expected}.\n"
                            "The installed package is not the pinned version.")
    endif()
    # a fixed file name gives a fixed symbol name in the binary data
    configure_file("${source}" "${orvel_font_dir}/${name}.ttf" COPYONLY)
    list(APPEND orvel_font_files "${orvel_font_dir}/${name}.ttf")
endforeach()

juce_add_binary_data(orvel_font_data
    HEADER_NAME TesmarFontData.h
    NAMESPACE tesmar_font_data
    SOURCES ${orvel_font_files})
set_target_properties(orvel_font_data PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# The licence texts shipped with the bundle: the OFL text as the Space Grotesk package carries it, and the
# same licence under JetBrains Mono's own copyright line (the one its font files state).
set(ORVEL_FONT_LICENSE_DIR "${CMAKE_BINARY_DIR}/licenses")
file(READ "${ORVEL_SPACE_GROTESK_DIR}/LICENSE_FONT" orvel_grotesk_licence)
string(FIND "${orvel_grotesk_licence}" "This Font Software is licensed" orvel_ofl_start)
if(orvel_ofl_start LESS 0)
    message(FATAL_ERROR "${ORVEL_SPACE_GROTESK_DIR}/LICENSE_FONT does not hold the SIL Open Font License text")
endif()
string(SUBSTRING "${orvel_grotesk_licence}" ${orvel_ofl_start} -1 orvel_ofl_body)
file(WRITE "${ORVEL_FONT_LICENSE_DIR}/SpaceGrotesk-OFL.txt" "${orvel_grotesk_licence}")
file(WRITE "${ORVEL_FONT_LICENSE_DIR}/JetBrainsMono-OFL.txt"
     "Copyright 2020 The JetBrains Mono Project Authors (https://github.com/JetBrains/JetBrainsMono)\n\n${orvel_ofl_body}")
