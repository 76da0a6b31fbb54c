// The values of a member's own keys: those of the event object itself, not
// of an object or array nested in it. The passes read a few of them (the
// event's type, its speed type, its multiplier) from a member's text.
#ifndef TILETUNE_LEVEL_MEMBER_KEYS_H_
#define TILETUNE_LEVEL_MEMBER_KEYS_H_

#include <cstring>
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

namespace member_keys_internal {

// The walk over every byte: any spacing, escapes, nested objects and
// arrays. `from`, when not 0, is a place between two own keys.
template <typename Visit>
void WalkOwnKeys(std::string_view member, Visit& visit, size_t from) {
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

// Just past the quote that closes the string opening at `quote`, when no
// escape stands before it; npos otherwise.
inline size_t PlainStringEnd(const char* data, size_t size, size_t quote) {
  size_t at = quote + 1;
  while (at < size && data[at] != '"' && data[at] != '\\') ++at;
  return at < size && data[at] == '"' ? at + 1 : std::string_view::npos;
}

// The keys as levels write them, `{ "key": value, "key": value }`: one
// space after the brace, each comma and each colon, a string without
// escapes or a bare token for each value. Visits them as WalkOwnKeys
// would, and hands back the place between two own keys where the text
// first departs from that (0 when it does at the brace), for WalkOwnKeys
// to go on from; npos when the member ended or visit stopped.
template <typename Visit>
size_t WalkUsualKeys(std::string_view member, Visit& visit, size_t from) {
  constexpr size_t kDone = std::string_view::npos;
  const char* const data = member.data();
  const size_t size = member.size();
  size_t between = from;  // where WalkOwnKeys takes over
  size_t quote;           // the opening quote of the next key
  if (from == 0) {
    if (size < 3 || data[0] != '{' || data[1] != ' ' || data[2] != '"') return 0;
    quote = 2;
  } else {
    if (from >= size || size - from < 3 || data[from] != ',' || data[from + 1] != ' ' || data[from + 2] != '"') return from;
    quote = from + 2;
  }
  for (;;) {
    const size_t key_end = PlainStringEnd(data, size, quote);
    if (key_end == kDone || size - key_end < 3 || data[key_end] != ':' || data[key_end + 1] != ' ') return between;
    const size_t value = key_end + 2;
    size_t value_end;
    if (data[value] == '"') {
      value_end = PlainStringEnd(data, size, value);
      if (value_end == kDone) return between;
    } else {
      // An object or an array, or no value at all, is WalkOwnKeys' to read.
      if (EndsToken(data[value])) return between;
      value_end = TokenEnd(member, value);
    }
    if (!visit(member.substr(quote + 1, key_end - quote - 2), member.substr(value, value_end - value))) return kDone;
    between = value_end;
    const size_t left = size - value_end;
    if ((left == 1 && data[value_end] == '}') || (left == 2 && data[value_end] == ' ' && data[value_end + 1] == '}')) {
      return kDone;  // the member's closing brace
    }
    if (left < 3 || data[value_end] != ',' || data[value_end + 1] != ' ' || data[value_end + 2] != '"') return between;
    quote = value_end + 2;
  }
}

}  // namespace member_keys_internal

// Calls visit(key, value) for each own key of the object `member` in the
// order they stand, the key without its quotes and the value as written (a
// string with its quotes, or a bare token; an object or array value as its
// first byte), until visit returns false or the member ends. One walk
// serves any number of keys. `from`, when given, is a place between two
// own keys where the walk starts.
//
// The keys as levels write them are read without the byte-by-byte walk,
// which takes over where the text departs from that: the midspin pass on
// the 9 MB letter level reads the type of each event it moves and the
// multiplier of each speed event near a midspin tile so.
template <typename Visit>
void ForEachOwnKey(std::string_view member, Visit&& visit, size_t from = 0) {
  const size_t rest = member_keys_internal::WalkUsualKeys(member, visit, from);
  if (rest != std::string_view::npos) member_keys_internal::WalkOwnKeys(member, visit, rest);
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

// A value as OwnValue gives it, as the nearest double when it is a JSON
// number.
std::optional<double> NumberValue(std::string_view value);

// The text of the member's own "eventType" string, as OwnString gives it,
// "" when it has none. `second_key` is where the member's second own key
// stands, after a comma, when its first is known (npos otherwise): levels
// write the type there, and it is read there in a compare when it does.
inline std::string_view OwnEventType(std::string_view member, size_t second_key) {
  constexpr std::string_view kUsualKey = ", \"eventType\": \"";
  if (second_key < member.size() && member.size() - second_key > kUsualKey.size() &&
      std::memcmp(member.data() + second_key, kUsualKey.data(), kUsualKey.size()) == 0) {
    const size_t quote = second_key + kUsualKey.size() - 1;
    const size_t end = member_keys_internal::PlainStringEnd(member.data(), member.size(), quote);
    if (end != std::string_view::npos) return member.substr(quote + 1, end - quote - 2);
  }
  return OwnString(member, "eventType").value_or("");
}

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_MEMBER_KEYS_H_
