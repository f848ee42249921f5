#pragma once

// RESO_VECTOR_CLONES marks a function whose loops vectorise: GCC and clang compile it twice, for the baseline
// instruction set and for AVX2 (eight floats at a time instead of four), and the loader picks the copy the
// processor can run. Both copies do the same operations in the same order (AVX2 brings no fused
// multiply-add), so they give the same bits.
// GCC builds the plug-in; clang (the fuzzing build) wants the attribute on a function's first declaration,
// so it gets the baseline copy only. The thread sanitizer's build has the baseline copy only as well: the
// loader runs the copy-picking resolvers before the sanitizer's runtime is up, and instrumented they crash.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__ELF__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__)
#define RESO_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define RESO_VECTOR_CLONES
#endif
