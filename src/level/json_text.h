// The few pieces of JSON's text that every reader of a level shares: the
// blanks between tokens, where a bare token ends, and what a number looks
// like.
#ifndef TILETUNE_LEVEL_JSON_TEXT_H_
#define TILETUNE_LEVEL_JSON_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tiletune {

// Each byte's classes, in one table that every reader of a level asks,
// so that what a blank is, or where a token ends, is said once.
enum ByteClass : uint8_t {
  kBlankByte = 1,       // between tokens: space, tab, CR, LF (a CR inside a line too)
  kStructuralByte = 2,  // where the structure may change: a quote, a bracket or a brace
  kTokenEndByte = 4,    // ends a bare token such as a number
  kNumberEndByte = 8,   // ends a number of an angle list: a blank, a comma or its closing bracket
};

inline constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] |= kBlankByte | kTokenEndByte | kNumberEndByte;
  for (unsigned char c : {'"', '{', '}', '[', ']'}) table[c] |= kStructuralByte | kTokenEndByte;
  for (unsigned char c : {',', ':'}) table[c] |= kTokenEndByte;
  for (unsigned char c : {',', ']'}) table[c] |= kNumberEndByte;
  return table;
}();

inline bool HasClass(char c, ByteClass wanted) { return (kByteClasses[static_cast<unsigned char>(c)] & wanted) != 0; }

// Blanks between JSON tokens.
inline bool IsBlank(char c) { return HasClass(c, kBlankByte); }

// A byte the reading of the structure stops at.
inline bool IsStructural(char c) { return HasClass(c, kStructuralByte); }

inline size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// Ends a bare token such as a number.
inline bool EndsToken(char c) { return HasClass(c, kTokenEndByte); }

// Ends a number of an angle list.
inline bool EndsNumber(char c) { return HasClass(c, kNumberEndByte); }

// Just past the last byte of `text` that is not a blank, or 0.
inline size_t EndWithoutBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return end;
}

// Just past the bare token that starts at `pos`.
inline size_t TokenEnd(std::string_view text, size_t pos) {
  while (pos < text.size() && !EndsToken(text[pos])) ++pos;
  return pos;
}

// A number as JSON writes it: no plus, no leading zero before other digits,
// digits on both sides of a decimal point.
inline bool IsJsonNumber(std::string_view t) {
  size_t i = 0, n = t.size();
  auto digits = [&] {
    size_t from = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (i < n && t[i] == '-') ++i;
  if (i < n && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < n && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_JSON_TEXT_H_
