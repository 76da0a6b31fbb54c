// The start that every event line the passes insert shares: two tabs, an
// opening brace, the floor key and the floor number. Each pass assembles
// its lines on the stack behind it and hands them to the writer in one
// piece; a long circle inserts one for nearly every other tile.
#ifndef TILETUNE_SCAN_EVENT_LINE_H_
#define TILETUNE_SCAN_EVENT_LINE_H_

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tiletune {

inline constexpr std::string_view kEventStart = "\t\t{ \"floor\": ";
// Room for kEventStart and any 64-bit floor number.
inline constexpr size_t kLongestEventStart = kEventStart.size() + 20;

// Writes kEventStart and `floor` at `line`; returns the end of what it wrote.
inline char* PutEventStart(char* line, int64_t floor) {
  char* end = std::copy(kEventStart.begin(), kEventStart.end(), line);
  return std::to_chars(end, line + kLongestEventStart, floor).ptr;
}

}  // namespace tiletune

#endif  // TILETUNE_SCAN_EVENT_LINE_H_
