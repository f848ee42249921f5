# The table of layers: every folder of product code is one layer, built into one static library, and uses only
# the layers its row names (and, through them, the layers those use). The build links and shows headers by this
# table (cmake/Layers.cmake), and the "layers" test reads every include against it (cmake/CheckLayers.cmake).
# The tests and the benchmarks sit above all of it.
#
# layer | the layers it uses | the framework modules its code may include ("none", a list, or "any")
set(ORVEL_LAYER_TABLE
    "engine        |                      | none"
    "base          |                      | juce_core"
    "presets       | base                 | any"
    "processor     | presets engine       | any"
    "kit           | base                 | any"
    "visualisation | kit processor        | any"
    "panels        | kit processor        | any"
    "editor        | panels visualisation | any"
    "tools         | editor               | any")

# Reads one row: the layer's direct uses and its framework modules into <prefix>_USES and <prefix>_FRAMEWORK.
function(orvel_layer_row layer prefix)
    foreach(row IN LISTS ORVEL_LAYER_TABLE)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 name)
        string(STRIP "${name}" name)
        if(name STREQUAL layer)
            list(GET fields 1 uses)
            list(GET fields 2 framework)
            string(STRIP "${uses}" uses)
            string(STRIP "${framework}" framework)
            string(REGEX REPLACE " +" ";" uses "${uses}")
            string(REGEX REPLACE " +" ";" framework "${framework}")
            set(${prefix}_USES "${uses}" PARENT_SCOPE)
            set(${prefix}_FRAMEWORK "${framework}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No layer \"${layer}\" in the table of layers (cmake/LayerTable.cmake)")
endfunction()

# The layers a layer may include: the ones its row names and everything those may include, into <out>.
function(orvel_layer_reach layer out)
    set(reach)
    set(pending ${layer})
    while(pending)
        list(POP_FRONT pending current)
        orvel_layer_row(${current} row)
        foreach(used IN LISTS row_USES)
            if(NOT used IN_LIST reach)
                list(APPEND reach ${used})
                list(APPEND pending ${used})
            endif()
        endforeach()
    endwhile()
    set(${out} "${reach}" PARENT_SCOPE)
endfunction()

# Every layer's name, in table order, into <out>.
function(orvel_layer_names out)
    set(names)
    foreach(row IN LISTS ORVEL_LAYER_TABLE)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 name)
        string(STRIP "${name}" name)
        list(APPEND names ${name})
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()
