// Whether the scanner may compare sixteen bytes at a time. SSE2 is part of
// every x86-64 processor; elsewhere the callers fall back to plain loops or
// to the C library.
#ifndef TILETUNE_SCAN_SIMD_H_
#define TILETUNE_SCAN_SIMD_H_

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TILETUNE_HAVE_SSE2 1
#endif

#endif  // TILETUNE_SCAN_SIMD_H_
