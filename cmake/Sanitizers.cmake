# ENABLE_ASAN: AddressSanitizer and UndefinedBehaviorSanitizer on every target; an undefined
# behaviour ends the program like an address error. Run the tests with the options in
# tests/sanitizers/ (scripts/sanitize does): Qt's own leaks are suppressed there.
#
# ENABLE_FUZZING (clang only): the libFuzzer targets (tests/fuzz). The whole build then carries
# libFuzzer's coverage instrumentation, so the libraries the targets link guide it, and the
# sanitizers are on as with ENABLE_ASAN.
if(ENABLE_FUZZING)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ENABLE_FUZZING needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    set(ENABLE_ASAN ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ENABLE_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
