// The search every rule of the scanner and the passes is built on: a given
// character immediately followed by another. The speed pass runs it over
// every byte of every event line, so it must not go byte by byte.
#ifndef TILETUNE_SCAN_FIND_PAIR_H_
#define TILETUNE_SCAN_FIND_PAIR_H_

#include <cstddef>
#include <string_view>

namespace tiletune {

// Position of the first `first` immediately followed by `second` at or after
// `from`, or std::string_view::npos.
size_t FindPair(std::string_view line, char first, char second, size_t from = 0);

}  // namespace tiletune

#endif  // TILETUNE_SCAN_FIND_PAIR_H_
