// The search that splits a level into lines. It looks at every byte of the
// level and runs once per line, so it is inline and, where the processor
// allows, tests sixty-four bytes per step; lines of event text are a few
// hundred bytes long, too short for a library search to make up for its
// call.
#ifndef TILETUNE_SCAN_FIND_LINE_FEED_H_
#define TILETUNE_SCAN_FIND_LINE_FEED_H_

#include <bit>
#include <cstdint>
#include <cstring>

#include "scan/simd.h"

namespace tiletune {

// The first LF in [p, end), or nullptr.
inline const char* FindLineFeed(const char* p, const char* end) {
#ifdef TILETUNE_HAVE_SSE2
  const __m128i lf = _mm_set1_epi8('\n');
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  auto mask = [](__m128i hits) { return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits))); };
  while (end - p >= 64) {
    __m128i a = _mm_cmpeq_epi8(load(p), lf);
    __m128i b = _mm_cmpeq_epi8(load(p + 16), lf);
    __m128i c = _mm_cmpeq_epi8(load(p + 32), lf);
    __m128i d = _mm_cmpeq_epi8(load(p + 48), lf);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
      uint64_t hits = mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48;
      return p + std::countr_zero(hits);
    }
    p += 64;
  }
#endif
  return static_cast<const char*>(std::memchr(p, '\n', end - p));
}

}  // namespace tiletune

#endif  // TILETUNE_SCAN_FIND_LINE_FEED_H_
