# Fails when a source file includes a header from a layer above its own.
#
#   cmake -DSOURCE_DIR=<the src folder> -P CheckLayers.cmake
#
# Every file under SOURCE_DIR belongs to the layer named by its first folder. The layers, lowest
# first: engine < core < ui < shell; a layer may include its own headers and those of the layers
# below it. The command-line tools sit beside them and use only the engine and the core's policy
# JSON mapping. Includes are rooted at src/ ("core/state/AppState.h"); an include whose first
# folder names no layer (Qt, generated protocol code) is not ours to check, and one that climbs
# with ".." is refused, as it could reach anywhere.

cmake_minimum_required(VERSION 3.25)

set(layers engine core ui shell tools)
set(may_include_engine engine)
set(may_include_core engine core)
set(may_include_ui engine core ui)
set(may_include_shell engine core ui shell)
set(may_include_tools engine core/json tools)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.mm" "${SOURCE_DIR}/*.inc" "${SOURCE_DIR}/*.h.in")
list(SORT files)

set(faults 0)
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" layer "${file}")
    if(NOT layer IN_LIST layers OR layer STREQUAL file)
        message("${file}: not in a layer's folder (${layers})")
        math(EXPR faults "${faults} + 1")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*(include|import)[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*(include|import)[ \t]*\"([^\"]*)\".*$" "\\2" included "${line}")
        if(included MATCHES "(^|/)\\.\\.(/|$)")
            message("${file} includes \"${included}\": a path that climbs out with '..'")
            math(EXPR faults "${faults} + 1")
            continue()
        endif()
        string(REGEX MATCH "^[^/]+" first "${included}")
        if(NOT first IN_LIST layers OR first STREQUAL included)
            continue()
        endif()
        set(allowed FALSE)
        foreach(prefix IN LISTS may_include_${layer})
            string(FIND "${included}" "${prefix}/" at)
            if(at EQUAL 0)
                set(allowed TRUE)
                break()
            endif()
        endforeach()
        if(NOT allowed)
            string(REPLACE ";" ", " below "${may_include_${layer}}")
            message("${file} includes \"${included}\": ${layer} may include only ${below}")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()

list(LENGTH files count)
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) against the layers in ${count} files")
endif()
message("${count} files, every include within its layer or below")
