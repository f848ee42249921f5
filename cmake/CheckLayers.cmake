# Reads every include of the product's code against the table of layers (LayerTable.cmake) and fails, naming the
# file, on
#   - an include of "folder/..." where folder is a layer that the including layer may not use (not in its row,
#     nor used by a layer in its row),
#   - a framework module (<juce_.../...>) that the including layer's row does not allow,
#   - an include that climbs out of its folder ("../..."), which would get round the table,
#   - a folder with a CMakeLists.txt that has no row in the table (the tests and the benchmarks excepted).
#   cmake -DORVEL_SOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake
# The test command runs it as the test "Layers.EveryIncludeFollowsTheTable".

cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)

if(NOT ORVEL_SOURCE_DIR)
    get_filename_component(ORVEL_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

orvel_layer_names(layers)
set(problems)
set(files_read 0)
set(includes_read 0)

foreach(layer IN LISTS layers)
    orvel_layer_reach(${layer} reach)
    orvel_layer_row(${layer} row)
    string(REPLACE ";" ", " reach_text "${reach}")
    if(reach_text STREQUAL "")
        set(reach_text "no other layer")
    endif()

    file(GLOB_RECURSE sources RELATIVE "${ORVEL_SOURCE_DIR}"
        "${ORVEL_SOURCE_DIR}/${layer}/*.h" "${ORVEL_SOURCE_DIR}/${layer}/*.cpp" "${ORVEL_SOURCE_DIR}/${layer}/*.h.in")
    list(SORT sources)
    foreach(source IN LISTS sources)
        math(EXPR files_read "${files_read} + 1")
        file(STRINGS "${ORVEL_SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            math(EXPR includes_read "${includes_read} + 1")
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
                set(path "${CMAKE_MATCH_1}")
                if(path MATCHES "^\\.\\./")
                    list(APPEND problems
                        "${source}: #include \"${path}\" climbs out of the folder (include \"layer/File.h\")")
                elseif(path MATCHES "^([A-Za-z0-9_]+)/")
                    set(used "${CMAKE_MATCH_1}")
                    if(used IN_LIST layers AND NOT used STREQUAL layer AND NOT used IN_LIST reach)
                        list(APPEND problems
                            "${source}: #include \"${path}\": ${layer} may not use ${used} (it may use ${reach_text})")
                    endif()
                endif()
            elseif(line MATCHES "#[ \t]*include[ \t]*<(juce_[A-Za-z0-9_]+)/")
                set(module "${CMAKE_MATCH_1}")
                if(row_FRAMEWORK STREQUAL "none")
                    list(APPEND problems "${source}: #include <${module}/...>: ${layer} includes no framework module")
                elseif(NOT row_FRAMEWORK STREQUAL "any" AND NOT module IN_LIST row_FRAMEWORK)
                    string(REPLACE ";" ", " allowed "${row_FRAMEWORK}")
                    list(APPEND problems "${source}: #include <${module}/...>: ${layer} may include only ${allowed}")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

# every folder that the build enters is a layer, or sits above them all
file(GLOB folders RELATIVE "${ORVEL_SOURCE_DIR}" "${ORVEL_SOURCE_DIR}/*/CMakeLists.txt")
foreach(entry IN LISTS folders)
    get_filename_component(folder "${entry}" DIRECTORY)
    if(NOT folder IN_LIST layers AND NOT folder MATCHES "^(tests|benchmarks)$")
        list(APPEND problems "${folder}/: a folder of the build without a row in the table of layers")
    endif()
endforeach()

if(problems)
    string(REPLACE ";" "\n  " listed "${problems}")
    message(FATAL_ERROR "Includes that the table of layers (cmake/LayerTable.cmake) does not allow:\n  ${listed}\n")
endif()
message(STATUS "${includes_read} includes in ${files_read} files follow the table of layers")
