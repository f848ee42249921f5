# How a test program is declared, once for all of them (tests/*/CMakeLists.txt call it):
#
#   orvel_add_test_program(<name>
#       SOURCES <file>...          its tests
#       LIBRARIES <target>...      what they test: layer libraries (orvel_kit, ...) or the tools' libraries
#       [DISPLAY]                  its tests put windows on the test display (Xvfb): they take it one at a time
#       [WITHOUT_FRAMEWORK]        plain C++ (the engine's tests): no framework in the program
#       [DEFINITIONS <def>...]     compile definitions: paths of the bundles and programs it runs
#       [DEPENDS <target>...]      what must be built before it runs (bundles, programs, helpers)
#       [FIXTURE <name>])          its tests need the CTest fixture <name>, set up once by a test of its own
#
# Every program gets the one test main and the support library (tests/support: the test main points HOME and the
# plug-in's data folder at a temporary folder), includes "support/..." and "fuzz/..." from tests/, finds the
# fixtures at ORVEL_FIXTURES_DIR, builds with our warnings and hands its tests to CTest one by one.
#
# The test display is one resource: tests that open windows on it take the CTest resource lock "x_display", so
# that no window of another test appears under their pointer or takes their keyboard. A DISPLAY program's tests
# all take it; in another program, a test suite whose name ends in "OnScreen" (IntroOnScreen.*) takes it. Tests
# that need the display at all carry the label "display" (ctest -LE display runs the others without one).

function(orvel_add_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "DISPLAY;WITHOUT_FRAMEWORK" "FIXTURE" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "orvel_add_test_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    add_executable(${name} ${arg_SOURCES})
    if(arg_WITHOUT_FRAMEWORK)
        target_link_libraries(${name} PRIVATE orvel_test_main_plain)
    else()
        target_link_libraries(${name} PRIVATE orvel_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest)
    target_compile_definitions(${name} PRIVATE
        ORVEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures" ${arg_DEFINITIONS})
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    orvel_set_warnings(${name})

    set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    set(on_display RESOURCE_LOCK x_display LABELS display)
    set(off_display)
    if(arg_FIXTURE)
        list(APPEND on_display FIXTURES_REQUIRED ${arg_FIXTURE})
        set(off_display PROPERTIES FIXTURES_REQUIRED ${arg_FIXTURE})
    endif()
    if(arg_DISPLAY)
        gtest_discover_tests(${name} ${discovery} PROPERTIES ${on_display})
    elseif(arg_WITHOUT_FRAMEWORK)
        gtest_discover_tests(${name} ${discovery} ${off_display})
    else()
        gtest_discover_tests(${name} ${discovery} TEST_FILTER "-*OnScreen.*" ${off_display})
        gtest_discover_tests(${name} ${discovery} TEST_FILTER "*OnScreen.*" PROPERTIES ${on_display})
    endif()
endfunction()
