#include "level/member_keys.h"

#include "level/json_text.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

// Just past the quote that closes the string opening at `pos`, or npos.
size_t StringEnd(std::string_view text, size_t pos) {
  for (size_t at = pos + 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> OwnValue(std::string_view member, std::string_view key) {
  int depth = 0;
  size_t pos = 0;
  while (pos < member.size()) {
    char c = member[pos];
    if (c == '"') {
      size_t end = StringEnd(member, pos);
      if (end == std::string_view::npos) return std::nullopt;
      if (depth == 1) {
        size_t colon = SkipBlanks(member, end);
        if (colon < member.size() && member[colon] == ':') {
          // A key of the member itself: its value follows the colon.
          size_t value = SkipBlanks(member, colon + 1);
          if (member.substr(pos + 1, end - pos - 2) == key) {
            if (value >= member.size()) return std::nullopt;
            size_t value_end = member[value] == '"' ? StringEnd(member, value) : TokenEnd(member, value);
            if (value_end == std::string_view::npos) return std::nullopt;
            return member.substr(value, value_end - value);
          }
          pos = value;
          continue;
        }
      }
      pos = end;
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth <= 0) return std::nullopt;
    }
    ++pos;
  }
  return std::nullopt;
}

std::optional<std::string_view> OwnString(std::string_view member, std::string_view key) {
  std::optional<std::string_view> value = OwnValue(member, key);
  if (!value || value->size() < 2 || value->front() != '"') return std::nullopt;
  return value->substr(1, value->size() - 2);
}

std::optional<double> OwnNumber(std::string_view member, std::string_view key) {
  std::optional<std::string_view> value = OwnValue(member, key);
  if (!value || !IsJsonNumber(*value)) return std::nullopt;
  return ParseDouble(*value);
}

}  // namespace tiletune
