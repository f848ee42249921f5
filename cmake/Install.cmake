# cmake --install: everything in its place by the conventions (GNUInstallDirs), relative to the prefix:
#
#   lib/vst3/Tesmar ORVEL.vst3, lib/lv2/Tesmar ORVEL.lv2   the bundles, where hosts look (/usr/lib/vst3, ...)
#   bin/orvel, bin/orvel-render                           the programs
#   share/doc/tesmar-orvel/                               README, LICENSE, THIRD_PARTY_NOTICES.md, the fonts'
#                                                         licences, copyright, changelog (the standalone
#                                                         program's about window finds its licences here)
#   share/applications/tesmar-orvel.desktop               the standalone program's menu entry, and its icon in
#   share/icons/hicolor/scalable/apps/tesmar-orvel.svg
#   share/man/man1/orvel.1.gz, orvel-render.1.gz          made from the programs' own --help by help2man
#
# The bundles are plug-in folders, not libraries: lib/, never the multiarch library folder. The per-user tarball
# (cmake/Package.cmake) installs the same with the layout "user": the bundles in vst3/ and lv2/ at the top and an
# INSTALL note beside them. The layout is read when the install runs (ORVEL_INSTALL_LAYOUT in the environment).

set(ORVEL_INSTALL_VST3DIR "lib/vst3" CACHE STRING "Folder of the VST3 bundle, under the prefix")
set(ORVEL_INSTALL_LV2DIR "lib/lv2" CACHE STRING "Folder of the LV2 bundle, under the prefix")
set(ORVEL_ARCHITECTURE "${JUCE_TARGET_ARCHITECTURE}-linux")

install(CODE "
    if(\"\$ENV{ORVEL_INSTALL_LAYOUT}\" STREQUAL \"user\")
        set(orvel_vst3_dir vst3)
        set(orvel_lv2_dir lv2)
    else()
        set(orvel_vst3_dir \"${ORVEL_INSTALL_VST3DIR}\")
        set(orvel_lv2_dir \"${ORVEL_INSTALL_LV2DIR}\")
    endif()")

# Each bundle as built (the licence texts in it, the LV2 description mended), its module installed as a target
# so that an install with --strip (and the packages) strip it.
install(DIRECTORY "${ORVEL_VST3_BUNDLE}" DESTINATION "\${orvel_vst3_dir}" USE_SOURCE_PERMISSIONS
    PATTERN "*.so" EXCLUDE)
install(TARGETS OrvelPlugin_VST3
    LIBRARY DESTINATION "\${orvel_vst3_dir}/Tesmar ORVEL.vst3/Contents/${ORVEL_ARCHITECTURE}")
install(DIRECTORY "${ORVEL_LV2_BUNDLE}" DESTINATION "\${orvel_lv2_dir}" USE_SOURCE_PERMISSIONS
    PATTERN "*.so" EXCLUDE)
install(TARGETS OrvelPlugin_LV2 LIBRARY DESTINATION "\${orvel_lv2_dir}/Tesmar ORVEL.lv2")

install(TARGETS OrvelPlugin_Standalone orvel-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# the documentation folder: what the bundles carry inside, for the programs, and what a distribution asks for
set(orvel_packaging "${CMAKE_SOURCE_DIR}/packaging")
configure_file("${orvel_packaging}/copyright.in" "${CMAKE_BINARY_DIR}/packaging/copyright" @ONLY)
string(TIMESTAMP orvel_release_date "%a, %d %b %Y %H:%M:%S +0000" UTC) # SOURCE_DATE_EPOCH when set
file(WRITE "${CMAKE_BINARY_DIR}/packaging/changelog"
    "${ORVEL_PACKAGE_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Tesmar ORVEL ${PROJECT_VERSION}: the VST3 and LV2 plug-in, the standalone\n"
    "    program and orvel-render.\n\n"
    " -- Tesmar <support@tesmar.audio>  ${orvel_release_date}\n")
configure_file("${orvel_packaging}/INSTALL" "${CMAKE_BINARY_DIR}/packaging/INSTALL" @ONLY)

find_program(ORVEL_GZIP gzip REQUIRED)
find_program(ORVEL_HELP2MAN help2man)
if(NOT ORVEL_HELP2MAN)
    message(FATAL_ERROR "help2man not found: run scripts/install-deps.sh (Debian's help2man makes the manual pages)")
endif()

# gzip -9n: the most compression and no name or time stamp inside, so the same input gives the same file
set(orvel_changelog_gz "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${orvel_changelog_gz}"
    COMMAND "${ORVEL_GZIP}" -9nc "${CMAKE_BINARY_DIR}/packaging/changelog" > "${orvel_changelog_gz}"
    DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog")

# A manual page for each program, from its own --help (help2man), so that the page says what the program does.
set(orvel_man_pages "${orvel_changelog_gz}")
foreach(entry "OrvelPlugin_Standalone|orvel|resonance suppressor, standalone program"
              "orvel-render|orvel-render|render audio files through the Tesmar ORVEL resonance suppressor")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 program)
    list(GET fields 2 summary)
    set(page "${CMAKE_BINARY_DIR}/man/${program}.1")
    add_custom_command(OUTPUT "${page}.gz"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/man"
        COMMAND "${ORVEL_HELP2MAN}" --no-info --section=1 "--name=${summary}" "--source=Tesmar ORVEL"
                "--version-string=${PROJECT_VERSION}" --output "${page}" "$<TARGET_FILE:${target}>"
        COMMAND "${ORVEL_GZIP}" -9nf "${page}"
        DEPENDS ${target}
        COMMENT "Manual page ${program}.1 from ${program} --help"
        VERBATIM)
    list(APPEND orvel_man_pages "${page}.gz")
    install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
add_custom_target(orvel_man_pages ALL DEPENDS ${orvel_man_pages})

install(FILES
        "${CMAKE_SOURCE_DIR}/README.md"
        "${CMAKE_SOURCE_DIR}/LICENSE"
        "${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md"
        "${ORVEL_FONT_LICENSE_DIR}/JetBrainsMono-OFL.txt"
        "${ORVEL_FONT_LICENSE_DIR}/SpaceGrotesk-OFL.txt"
        "${CMAKE_BINARY_DIR}/packaging/copyright"
        "${orvel_changelog_gz}"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")

install(FILES "${orvel_packaging}/${ORVEL_PACKAGE_NAME}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${orvel_packaging}/${ORVEL_PACKAGE_NAME}.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

install(CODE "
    if(\"\$ENV{ORVEL_INSTALL_LAYOUT}\" STREQUAL \"user\")
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" TYPE FILE FILES \"${CMAKE_BINARY_DIR}/packaging/INSTALL\")
    endif()")

# what is shipped is linked with full RELRO (the symbols bound at load, the tables read-only after it)
foreach(target OrvelPlugin_VST3 OrvelPlugin_LV2 OrvelPlugin_Standalone orvel-render)
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endforeach()
