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

// Whether "false" stands anywhere in line[from, ...): found by its "ls",
// which level text rarely holds otherwise, where a search for its "f"
// stops at every "Offset" on the way: the speed pass without circles on
// the 9 MB letter level ran 46.9M instructions so, 47.4M with a search for
// the "f" (callgrind).
inline bool HoldsFalse(std::string_view line, size_t from = 0) {
  for (size_t at = FindPair(line, 'l', 's', from + 2); at != std::string_view::npos;
       at = FindPair(line, 'l', 's', at + 1)) {
    if (line.substr(at - 2, 5) == "false") return true;
  }
  return false;
}

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_FIND_PAIR_H_
