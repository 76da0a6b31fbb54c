#include "scan/line_scanner.h"

#include <algorithm>
#include <bit>

#include "scan/simd.h"

namespace tiletune {

namespace {

// From the quote before the path key to the value's opening quote: the
// quote, an eight-letter key, its closing quote, a colon and a space.
constexpr size_t kPathValueOffset = 12;

// Position of the first quote, comma or space at or after `pos`, or the
// line's size. A path line holds a million tiles and more, so this looks at
// sixteen characters a step where the processor allows.
size_t SkippedCharacter(std::string_view line, size_t pos) {
  auto skipped = [](char c) { return c == '"' || c == ',' || c == ' '; };
#ifdef TILETUNE_HAVE_SSE2
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i commas = _mm_set1_epi8(',');
  const __m128i spaces = _mm_set1_epi8(' ');
  for (; line.size() - pos >= 16; pos += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + pos));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, quotes),
                                _mm_or_si128(_mm_cmpeq_epi8(chunk, commas), _mm_cmpeq_epi8(chunk, spaces)));
    if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) return pos + std::countr_zero(mask);
  }
#endif
  while (pos < line.size() && !skipped(line[pos])) ++pos;
  return pos;
}

}  // namespace

LineKind LineScanner::ScanBeforeSection(std::string_view line, CaptureHook& hook) {
  if (!path_found_) {
    CapturePath(line, hook);
    return LineKind::kCapture;
  }
  if (stage_ == 0) {
    if (line.find("\"ac") != std::string_view::npos) stage_ = 1;
    return LineKind::kOutside;
  }
  if (stage_ == 1) {
    auto brackets = std::count(line.begin(), line.end(), '[');
    // The stage only tells "open or not" from here on; cap it rather than
    // let a pathological line overflow it.
    stage_ = static_cast<int32_t>(std::min<int64_t>(stage_ + brackets, 2));
  }
  return LineKind::kOutside;
}

void LineScanner::CapturePath(std::string_view line, CaptureHook& hook) {
  size_t quote = FindPair(line, '"', 'p');
  if (quote == std::string_view::npos) return;
  path_found_ = true;
  // The scan examines the value's opening quote and every character after
  // it; anything but quotes, commas and spaces is a tile, even text that
  // follows the value's closing quote on the same line.
  for (size_t run = quote + kPathValueOffset; run <= line.size();) {
    size_t end = SkippedCharacter(line, run);
    if (end > run) {
      std::string_view tiles = line.substr(run, end - run);
      path_.append(tiles);
      hook.OnCapture(tiles);
    }
    run = end + 1;
  }
}

}  // namespace tiletune
