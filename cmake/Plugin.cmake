# The plug-in in three formats from one processor: the VST3 module "Tesmar ORVEL.vst3", the LV2 bundle
# "Tesmar ORVEL.lv2" and the standalone program "orvel". The JUCE modules and the processor come from the
# static libraries; only the plug-in entry and the format wrappers are compiled here.

# LV2 hosts know the plug-in by this address for good: never change it.
set(ORVEL_LV2_URI "https://tesmar.audio/plugins/orvel")

juce_add_plugin(OrvelPlugin
    PRODUCT_NAME "Tesmar ORVEL"
    COMPANY_NAME "Tesmar"
    COMPANY_WEBSITE "https://tesmar.audio/"
    COMPANY_EMAIL "support@tesmar.audio"
    PLUGIN_MANUFACTURER_CODE Tsmr
    PLUGIN_CODE Tovl
    VERSION ${PROJECT_VERSION}
    DESCRIPTION "Resonance suppressor"
    FORMATS ${ORVEL_PLUGIN_FORMATS}
    VST3_CATEGORIES Fx Restoration
    LV2URI "${ORVEL_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(OrvelPlugin PRIVATE processor/PluginEntry.cpp)
target_link_libraries(OrvelPlugin PRIVATE orvel_editor)
# the address for every wrapper file, not only the LV2 one (the distribution's framework checks it everywhere)
target_compile_definitions(OrvelPlugin PUBLIC JUCE_VST3_CAN_REPLACE_VST2=0 JucePlugin_LV2URI="${ORVEL_LV2_URI}")
# the standalone program brings its own application class (a quit from the terminal closes its dialogs first)
target_compile_definitions(OrvelPlugin PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_sources(OrvelPlugin_Standalone PRIVATE processor/StandaloneApp.cpp)
set_target_properties(OrvelPlugin_Standalone PROPERTIES OUTPUT_NAME orvel)
# LV2 hosts hand over their event buffers as they lay them out (jalv's sit at 4-byte alignment where LV2
# promises 8, harmless on x86): the sanitized LV2 wrapper does not stop on the host's alignment
if(ORVEL_SANITIZE STREQUAL "address")
    target_compile_options(OrvelPlugin_LV2 PRIVATE -fno-sanitize=alignment)
endif()
orvel_set_warnings(OrvelPlugin)

# The framework's generator labels the steps of a discrete parameter at normalised values: put them at the
# parameter's own values, and check them, right after it has written the description.
add_custom_command(TARGET OrvelPlugin_LV2 POST_BUILD
    COMMAND orvel-lv2-mend "$<TARGET_FILE_DIR:OrvelPlugin_LV2>/dsp.ttl"
    VERBATIM)
add_dependencies(OrvelPlugin_LV2 orvel-lv2-mend)

# Where the bundles land in the build tree, for the tests that host them and for the installer.
set(ORVEL_ARTEFACTS "${CMAKE_BINARY_DIR}/OrvelPlugin_artefacts/$<CONFIG>")
set(ORVEL_VST3_BUNDLE "${ORVEL_ARTEFACTS}/VST3/Tesmar ORVEL.vst3")
set(ORVEL_LV2_BUNDLE "${ORVEL_ARTEFACTS}/LV2/Tesmar ORVEL.lv2")
set(ORVEL_STANDALONE "${ORVEL_ARTEFACTS}/Standalone/orvel")

# The licence, the third-party notices and the fonts' licence texts travel inside every bundle (next to the
# standalone program, in a folder of their own).
function(orvel_ship_licences target folder)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${ORVEL_FONT_LICENSE_DIR}" "${folder}"
        COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md" "${folder}"
        VERBATIM)
endfunction()

orvel_ship_licences(OrvelPlugin_VST3 "${ORVEL_VST3_BUNDLE}/Contents/Resources/Licenses")
orvel_ship_licences(OrvelPlugin_LV2 "${ORVEL_LV2_BUNDLE}/Licenses")
orvel_ship_licences(OrvelPlugin_Standalone "${ORVEL_ARTEFACTS}/Standalone/Licenses")
