# One static library per folder of product code (orvel_<folder>), wired by the table of layers
# (cmake/LayerTable.cmake): each library links the layers its row names and nothing above them.
#
# A layer's headers are included as "folder/File.h". The build finds them through a folder of its own tree that
# holds a single link, named like the layer, to the layer's source folder, and only a target that links the layer
# has that folder on its include path: an include of a layer the table does not give a folder fails to build.

include(${CMAKE_CURRENT_LIST_DIR}/LayerTable.cmake)

# The include folder that shows <layer>'s headers (and only those) as "<layer>/...", into <out>.
function(orvel_layer_include_folder layer out)
    set(folder "${CMAKE_BINARY_DIR}/layers/${layer}")
    file(MAKE_DIRECTORY "${folder}")
    file(REMOVE "${folder}/${layer}") # a tree configured from another checkout links elsewhere
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${layer}" "${folder}/${layer}" SYMBOLIC)
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Links target to what <layer>'s row allows: the libraries of the layers it names (PUBLIC, so that they pass on
# to whoever links target) and, unless the row says "none", the framework's static library.
function(orvel_use_layers target layer)
    orvel_layer_row(${layer} row)
    foreach(used IN LISTS row_USES)
        target_link_libraries(${target} PUBLIC orvel_${used})
    endforeach()
    if(NOT row_FRAMEWORK STREQUAL "none")
        target_link_libraries(${target} PUBLIC orvel_juce)
    endif()
endfunction()

# orvel_add_layer(<layer> <source>...): the layer's static library orvel_<layer>, with our warnings, and with the
# fuzzers' coverage in a fuzzing build.
function(orvel_add_layer layer)
    add_library(orvel_${layer} STATIC ${ARGN})
    orvel_layer_include_folder(${layer} headers)
    target_include_directories(orvel_${layer} PUBLIC "${headers}")
    orvel_use_layers(orvel_${layer} ${layer})
    orvel_set_warnings(orvel_${layer})
    if(ORVEL_FUZZ)
        orvel_fuzz_instrument(orvel_${layer})
    endif()
endfunction()
