#include "scan/find_pair.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TILETUNE_HAVE_SSE2 1
#endif

namespace tiletune {

size_t FindPair(std::string_view line, char first, char second, size_t from) {
  if (line.size() < 2 || from >= line.size() - 1) return std::string_view::npos;
  const char* data = line.data();
  const size_t last = line.size() - 1;  // a pair can start anywhere before this
#ifdef TILETUNE_HAVE_SSE2
  // Compare sixteen starting positions and the sixteen characters after
  // them in one go; a bit set in both masks is a pair.
  const __m128i firsts = _mm_set1_epi8(first);
  const __m128i seconds = _mm_set1_epi8(second);
  auto hits_at = [&](size_t pos) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
    __m128i both = _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(next, seconds));
    return static_cast<unsigned>(_mm_movemask_epi8(both));
  };
  if (last < 16) {
    for (; from < last; ++from) {
      if (data[from] == first && data[from + 1] == second) return from;
    }
    return std::string_view::npos;
  }
  for (; last - from >= 16; from += 16) {
    if (unsigned hits = hits_at(from)) return from + std::countr_zero(hits);
  }
  if (from < last) {
    // The last sixteen starting positions, overlapping ones already
    // searched; those before `from` are masked out.
    size_t tail = last - 16;
    if (unsigned hits = hits_at(tail) >> (from - tail)) return from + std::countr_zero(hits);
  }
#else
  while (from < last) {
    const void* hit = std::memchr(data + from, first, last - from);
    if (hit == nullptr) break;
    size_t pos = static_cast<const char*>(hit) - data;
    if (data[pos + 1] == second) return pos;
    from = pos + 1;
  }
#endif
  return std::string_view::npos;
}

}  // namespace tiletune
