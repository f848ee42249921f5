# Warnings for our own code, sanitizer options for the whole build.

function(orvel_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wno-missing-field-initializers)
    # gcc's flow analysis reports false "maybe uninitialized" paths in instrumented standard-library code
    # (std::regex, std::function) under the sanitizers: keep it a warning there
    # the engine's branch-free selects read "a & b ? x : y" on purpose; clang (the fuzzing build) asks for
    # parentheses there, GCC does not; GCC also checks shadowing, which clang reads more widely (enumerators)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE -Wno-bitwise-conditional-parentheses -Wno-shadow)
    endif()
    if(NOT ORVEL_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
endfunction()

# Release builds the framework, the processor, the tools and the tests at -O2 (smaller and quicker to compile);
# the engine, where the audio time goes, adds -O3 (orvel_optimise_fully below). Never -ffast-math or -Ofast: the
# engine relies on NaN checks and on results that do not depend on the compiler's reordering.
string(REGEX REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")

# -O3 for a target in Release builds: GCC vectorises the per-bin loops only from -O3 on. In every build, the
# target's floating-point operations are taken not to trap and its math functions not to set errno: the
# results stay exactly the same (no reordering, NaN and infinity kept), but GCC may then turn a select on a
# comparison into a blend, and vectorise the loops that have one.
#
# GCC 12 also leaves out the vzeroupper before a call from a function's AVX2 copy (engine/VectorClones.h) to a
# function of the same library that it allocated registers across (-fipa-ra): the callee's SSE instructions
# then run with the upper halves of the vector registers in use, each paying for the mixed state (a small
# per-peak function called from the notch loop took a tenth of the engine's time). Without that allocation
# every such call gets its vzeroupper; the code is otherwise the same.
function(orvel_optimise_fully target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O3> -fno-trapping-math -fno-math-errno
                                             $<$<CXX_COMPILER_ID:GNU>:-fno-ipa-ra>)
endfunction()

if(ORVEL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(ORVEL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ORVEL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORVEL_SANITIZE must be empty, 'address' or 'thread'")
endif()
