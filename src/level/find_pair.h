// The search the passes' rules are built on: a given character immediately
// followed by another, anywhere in a member's text. The speed pass runs it
// over every member, so it must not go byte by byte, and it is inline to
// spare each member a call.
#ifndef TILETUNE_LEVEL_FIND_PAIR_H_
#define TILETUNE_LEVEL_FIND_PAIR_H_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tiletune {

// Position of the first `first` immediately followed by `second` at or after
// `from`, or std::string_view::npos.
inline size_t FindPair(std::string_view line, char first, char second, size_t from = 0) {
  // Looks for the second character and checks the one before it. In level
  // text the second characters of these pairs are the rarer ones (every
  // event line has the T of "eventType", few have the w of a reversal), so
  // memchr can pass over most of a line in one call.
  if (from >= line.size()) return std::string_view::npos;
  const char* data = line.data();
  for (size_t pos = from + 1; pos < line.size(); ++pos) {
    const void* hit = std::memchr(data + pos, second, line.size() - pos);
    if (hit == nullptr) break;
    pos = static_cast<const char*>(hit) - data;
    if (data[pos - 1] == first) return pos - 1;
  }
  return std::string_view::npos;
}

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_FIND_PAIR_H_
