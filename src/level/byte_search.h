// Eight bytes at a time, in plain 64-bit arithmetic: what the level reader
// uses to pass over the rest of an event once its floor is known, which is
// most of the bytes of a level. Quotes stand every few bytes there, so a
// search that stops at each one (a library search included) spends its time
// stopping; these masks find the quotes, backslashes and brackets of a word
// at once, and the quotes' running parity tells which brackets lie outside
// strings, with no branch per quote.
#ifndef TILETUNE_LEVEL_BYTE_SEARCH_H_
#define TILETUNE_LEVEL_BYTE_SEARCH_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tiletune {

namespace byte_search {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t Load(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The index of the lowest flagged byte of a mask, on a little-endian
// machine the first in memory.
inline size_t LowestFlagged(uint64_t mask) { return static_cast<size_t>(std::countr_zero(mask)) / 8; }

// The high bit of every byte of `x` that is zero, and of no other byte.
constexpr uint64_t ExactZeroBytes(uint64_t x) {
  constexpr uint64_t kLow7 = kOnes * 0x7F;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

}  // namespace byte_search

// What an eight-byte word holds of the structure: the high bit of each
// byte that is a quote, a backslash, or a bracket (any of "[]{}", and also
// of the letters Y, y, _ and DEL, which share all but three bits with them;
// outside strings they stand only in malformed text, and the caller checks
// the byte).
struct WordBits {
  uint64_t quotes, backslashes, brackets;
};

inline WordBits ClassifyWord(const char* p) {
  using namespace byte_search;
  uint64_t word = Load(p);
  return {ExactZeroBytes(word ^ (kOnes * '"')), ExactZeroBytes(word ^ (kOnes * '\\')),
          ExactZeroBytes((word & (kOnes * 0xD9)) ^ (kOnes * 0x59))};
}

// Given the high bits of the quotes of a word loaded on a little-endian
// machine, the high bit of every byte up to which an odd number of quotes
// has passed, counting the byte itself.
constexpr uint64_t QuoteParity(uint64_t quotes) {
  quotes ^= quotes << 8;
  quotes ^= quotes << 16;
  quotes ^= quotes << 32;
  return quotes;
}

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_BYTE_SEARCH_H_
