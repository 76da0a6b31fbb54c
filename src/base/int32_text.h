// Whole numbers as text, for the floor numbers of a level and for answers:
// an optional sign and decimal digits (leading zeros allowed) within the
// 32-bit signed range.
#ifndef TILETUNE_BASE_INT32_TEXT_H_
#define TILETUNE_BASE_INT32_TEXT_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tiletune {

// `text` as a 32-bit number: a "-" (and, when `plus_allowed`, a "+") then
// at least one digit and nothing else; nothing when it is not one.
inline std::optional<int32_t> ParseInt32(std::string_view text, bool plus_allowed) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative || (plus_allowed && !text.empty() && text[0] == '+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace tiletune

#endif  // TILETUNE_BASE_INT32_TEXT_H_
