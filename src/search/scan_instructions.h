#pragma once

// The vector instructions the scans of the search use: SSE2 wherever the compiler targets it,
// and AVX2 (PLENDRA_SCAN_AVX2) in functions of their own, chosen at run time where the
// processor has it.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLENDRA_SCAN_AVX2 1
#endif
