# The warning set every target of the project compiles with.
set(CORVANE_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference -Wformat=2
    -Wimplicit-fallthrough)

# corvane_set_warnings(target): the warning set for every source of a target.
function(corvane_set_warnings target)
    target_compile_options(${target} PRIVATE ${CORVANE_WARNING_FLAGS})
    if(WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# corvane_set_source_warnings(files...): the same for single files, in targets that also compile
# generated code the project does not own.
function(corvane_set_source_warnings)
    set(flags ${CORVANE_WARNING_FLAGS})
    if(WARNINGS_AS_ERRORS)
        list(APPEND flags -Werror)
    endif()
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()
