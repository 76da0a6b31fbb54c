// The floor field of an event line: `"floor": 12,` puts the f of the key
// eight characters before the first digit, and the number runs to the next
// comma. The midspin pass reads it on every event line, so the usual case,
// a short plain number near the start of the line, is read without a loop.
#ifndef TILETUNE_SCAN_FLOOR_FIELD_H_
#define TILETUNE_SCAN_FLOOR_FIELD_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "scan/find_pair.h"

namespace tiletune {

struct FloorField {
  // From the f of the floor key to the number's first character.
  static constexpr size_t kNumberOffset = 8;

  int32_t value;
  size_t number_start;  // position of the number's first character
  size_t number_end;    // position of the comma that ends it
};

namespace internal {

constexpr uint64_t kOnes = 0x0101010101010101;

// 0x80 in exactly the bytes of `x` that are zero, 0 in the others.
constexpr uint64_t ZeroBytes(uint64_t x) {
  constexpr uint64_t kLow7 = kOnes * 0x7f;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

inline uint64_t Word(const char* text) {
  uint64_t word;
  std::memcpy(&word, text, sizeof word);
  return word;
}

}  // namespace internal

// Reads up to seven decimal digits and the comma after them from the eight
// bytes at `text`, all at once. Returns false when those bytes hold no
// comma or a character before it is not a digit; the caller then folds the
// characters one by one.
inline bool ReadShortNumber(const char* text, int32_t* value, size_t* digits) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    using internal::kOnes;
    uint64_t word = internal::Word(text);
    uint64_t commas = internal::ZeroBytes(word ^ (kOnes * ','));
    if (commas == 0) return false;
    size_t count = static_cast<size_t>(std::countr_zero(commas)) / 8;
    if (count == 0) {
      *value = 0;
      *digits = 0;
      return true;
    }
    // Every byte before the comma is 0x30 to 0x3F. Those past '9' fold to
    // ten and more, as in the character-by-character fold, since their low
    // four bits are their distance from '0'.
    uint64_t mask = ~uint64_t{0} >> (64 - 8 * count);
    if ((word & (kOnes * 0xf0) & mask) != (kOnes * 0x30 & mask)) return false;
    // The digits to the top, zeros (leading zero digits) below them, then
    // pairs, fours and the eight combined by multiplication.
    uint64_t v = word << (64 - 8 * count);
    v = ((v & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    *value = static_cast<int32_t>(v);
    *digits = count;
    return true;
  }
}

// Position of the first "fl" in `line`. The floor key nearly always opens
// the event a few characters in, so the first sixteen places are looked at
// in two words before the rest of the line is searched.
inline size_t FindFloorKey(std::string_view line) {
  if constexpr (std::endian::native == std::endian::little) {
    using internal::kOnes;
    if (line.size() > 16) {
      for (size_t base : {size_t{0}, size_t{8}}) {
        uint64_t here = internal::ZeroBytes(internal::Word(line.data() + base) ^ (kOnes * 'f'));
        uint64_t next = internal::ZeroBytes(internal::Word(line.data() + base + 1) ^ (kOnes * 'l'));
        if (uint64_t pairs = here & next) return base + static_cast<size_t>(std::countr_zero(pairs)) / 8;
      }
      return FindPair(line, 'f', 'l', 16);
    }
  }
  return FindPair(line, 'f', 'l');
}

// Reads the floor field, or returns nothing when the line has none. Every
// character up to the comma is folded in as if it were a digit; a value that
// leaves the 32-bit range makes the line one without a floor field.
inline std::optional<FloorField> ReadFloorField(std::string_view line) {
  size_t key = FindFloorKey(line);
  if (key == std::string_view::npos) return std::nullopt;
  size_t start = key + FloorField::kNumberOffset;

  int32_t short_value;
  size_t digits;
  if (line.size() >= 8 && start <= line.size() - 8 &&
      ReadShortNumber(line.data() + start, &short_value, &digits)) {
    return FloorField{short_value, start, start + digits};
  }
  // Folds up to the comma in the same walk that looks for it: a line
  // without one has no field, and neither has a value out of range, so the
  // walk may stop at whichever comes first.
  int64_t value = 0;
  for (size_t pos = start; pos < line.size(); ++pos) {
    if (line[pos] == ',') return FloorField{static_cast<int32_t>(value), start, pos};
    // Bytes count as signed, the way the level's text was always read.
    auto c = static_cast<int8_t>(line[pos]);
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace tiletune

#endif  // TILETUNE_SCAN_FLOOR_FIELD_H_
