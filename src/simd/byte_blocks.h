// The search for line feeds without a CR before them, which the copy must
// turn into CR LF: in a level written with CR LF there are none, and the
// whole of a block goes out in one run without a stop at each line; and the
// copy that adds those CRs.
//
// The ground floor of the house, beside the level reader's block marks
// (block_marks.h): nothing but the compiler's intrinsics. SSE2 where the
// compiler offers it (every x86-64 target), a plain loop elsewhere (the
// browser build, other processors); both give the same results, and the
// tests hold the fast forms to the plain ones. The line feed search also
// has an AVX2 form, chosen at run time where the processor has it.
#ifndef TILETUNE_SIMD_BYTE_BLOCKS_H_
#define TILETUNE_SIMD_BYTE_BLOCKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#include <immintrin.h>
#define TILETUNE_BYTE_BLOCKS_SSE2 1
#endif

namespace tiletune {

// The first LF in data[0, size) that no CR stands right before, or `size`
// when there is none. `after_cr`: the byte before data[0] is a CR.
inline size_t FindBareLfBytewise(const char* data, size_t size, bool after_cr) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && !(i == 0 ? after_cr : data[i - 1] == '\r')) return i;
  }
  return size;
}

#if defined(TILETUNE_BYTE_BLOCKS_SSE2)

inline size_t FindBareLfSse2(const char* data, size_t size, bool after_cr) {
  // Sixteen bytes at a time, a CR's mark shifted onto the byte after it, so
  // the CR LF of every line costs no branch.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  uint32_t carry = after_cr ? 1 : 0;
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto lfs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    auto crs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    uint32_t bare = lfs & ~((crs << 1) | carry);
    if (bare != 0) return i + static_cast<size_t>(std::countr_zero(bare));
    carry = crs >> 15;
  }
  return i + FindBareLfBytewise(data + i, size - i, carry != 0);
}

#if defined(__GNUC__) || defined(__clang__)
#define TILETUNE_BYTE_BLOCKS_AVX2 1

// The same, 64 bytes at a time in two AVX2 loads, for the processors that
// have it (chosen at run time: the build assumes SSE2 only). Over the
// benchmark's letter level (188 MB, in 256 KiB pieces) the search took
// 16 ms with SSE2 and 9 ms with AVX2 (medians of 7 runs, on a machine under
// load), of the 90 ms of user time the whole copy takes.
__attribute__((target("avx2"))) inline size_t FindBareLfAvx2(const char* data, size_t size, bool after_cr) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  uint64_t carry = after_cr ? 1 : 0;
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    uint64_t lfs = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf)))} |
                   uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))} << 32;
    uint64_t crs = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, cr)))} |
                   uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, cr)))} << 32;
    uint64_t bare = lfs & ~((crs << 1) | carry);
    if (bare != 0) return i + static_cast<size_t>(std::countr_zero(bare));
    carry = crs >> 63;
  }
  return i + FindBareLfSse2(data + i, size - i, carry != 0);
}

#endif

inline size_t FindBareLf(const char* data, size_t size, bool after_cr) {
#if defined(TILETUNE_BYTE_BLOCKS_AVX2)
  if (__builtin_cpu_supports("avx2")) return FindBareLfAvx2(data, size, after_cr);
#endif
  return FindBareLfSse2(data, size, after_cr);
}

#else

inline size_t FindBareLf(const char* data, size_t size, bool after_cr) {
  return FindBareLfBytewise(data, size, after_cr);
}

#endif

// Copies src[0, size) to dst with a CR put before every LF that no CR
// stands right before (`after_cr`: the byte before src[0] is a CR); dst
// has room for twice `size`. Returns the number of bytes written. A byte
// at a time: the reference the tests hold the fast form to.
inline size_t CopyAddingCrsBytewise(const char* src, size_t size, bool after_cr, char* dst) {
  char* out = dst;
  for (size_t i = 0; i < size; ++i) {
    if (src[i] == '\n' && !(i == 0 ? after_cr : src[i - 1] == '\r')) *out++ = '\r';
    *out++ = src[i];
  }
  return static_cast<size_t>(out - dst);
}

// The same, the bytes between two bare LFs copied in one piece. A level with
// LF line ends needs a CR on every line: copied this way into the writer's
// buffer, the midspin pass on the 9 MB letter level ran 5% fewer
// instructions than with each line handed on as a run of its own and the
// CR written after it. (An AVX2 form that stores 64 bytes at a time saved
// 1.7% more instructions and no time that showed.)
inline size_t CopyAddingCrs(const char* src, size_t size, bool after_cr, char* dst) {
  char* out = dst;
  size_t from = 0;
  size_t lf = FindBareLf(src, size, after_cr);
  while (lf < size) {
    std::memcpy(out, src + from, lf - from);
    out += lf - from;
    *out++ = '\r';
    from = lf;  // the LF itself starts the next piece
    lf = lf + 1 + FindBareLf(src + lf + 1, size - lf - 1, false);
  }
  std::memcpy(out, src + from, size - from);
  return static_cast<size_t>(out + (size - from) - dst);
}

}  // namespace tiletune

#endif  // TILETUNE_SIMD_BYTE_BLOCKS_H_
