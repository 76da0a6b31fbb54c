// The few pieces of JSON's text that every reader of a level shares: the
// blanks between tokens, where a bare token ends, and what a number looks
// like.
#ifndef TILETUNE_LEVEL_JSON_TEXT_H_
#define TILETUNE_LEVEL_JSON_TEXT_H_

#include <cstddef>
#include <string_view>

namespace tiletune {

// Blanks between JSON tokens. (A CR inside a line is a blank too.)
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// Ends a bare token such as a number.
inline bool EndsToken(char c) {
  return IsBlank(c) || c == ',' || c == '}' || c == ']' || c == '{' || c == '[' || c == '"' || c == ':';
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
