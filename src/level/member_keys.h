// The values of a member's own keys: those of the event object itself, not
// of an object or array nested in it. The passes read a few of them (the
// event's type, its speed type, its multiplier) from a member's text.
#ifndef TILETUNE_LEVEL_MEMBER_KEYS_H_
#define TILETUNE_LEVEL_MEMBER_KEYS_H_

#include <optional>
#include <string_view>

#include "level/json_text.h"

namespace tiletune {

namespace member_keys_internal {

// Just past the quote that closes the string opening at `pos`, or npos.
inline size_t StringEnd(std::string_view text, size_t pos) {
  for (size_t at = pos + 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace member_keys_internal

// Calls visit(key, value) for each own key of the object `member` in the
// order they stand, the key without its quotes and the value as written (a
// string with its quotes, or a bare token; an object or array value as its
// first byte), until visit returns false or the member ends. One walk
// serves any number of keys. `from`, when given, is a place between two
// own keys where the walk starts.
template <typename Visit>
void ForEachOwnKey(std::string_view member, Visit&& visit, size_t from = 0) {
  using member_keys_internal::StringEnd;
  int depth = from == 0 ? 0 : 1;
  size_t pos = from;
  while (pos < member.size()) {
    char c = member[pos];
    if (c == '"') {
      size_t end = StringEnd(member, pos);
      if (end == std::string_view::npos) return;
      if (depth == 1) {
        size_t colon = SkipBlanks(member, end);
        if (colon < member.size() && member[colon] == ':') {
          // A key of the member itself: its value follows the colon.
          size_t value = SkipBlanks(member, colon + 1);
          if (value >= member.size()) return;
          size_t value_end = member[value] == '"'                               ? StringEnd(member, value)
                             : member[value] == '{' || member[value] == '['     ? value + 1
                                                                                : TokenEnd(member, value);
          if (value_end == std::string_view::npos) return;
          if (!visit(member.substr(pos + 1, end - pos - 2), member.substr(value, value_end - value))) return;
          // A string or a bare token is passed over whole; an object or an
          // array is walked into.
          pos = value_end == value + 1 && (member[value] == '{' || member[value] == '[') ? value : value_end;
          continue;
        }
      }
      pos = end;
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth <= 0) return;
    }
    ++pos;
  }
}

// The text of a string value as ForEachOwnKey gives it, without its
// quotes; nothing when it is not a string.
inline std::optional<std::string_view> StringValue(std::string_view value) {
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  return value.substr(1, value.size() - 2);
}

// The value of the first own key `key` of the object `member` (its text
// from its opening to its closing brace), as it is written: a string with
// its quotes, or a bare token. Nothing when the member has no such key.
std::optional<std::string_view> OwnValue(std::string_view member, std::string_view key);

// The text of a string value, without its quotes; escapes are left as
// written. Nothing when the key is missing or its value is not a string.
std::optional<std::string_view> OwnString(std::string_view member, std::string_view key);

// A number value, as the nearest double. Nothing when the key is missing
// or its value is not a JSON number.
std::optional<double> OwnNumber(std::string_view member, std::string_view key);

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_MEMBER_KEYS_H_
