#include "passes/event_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tiletune {

namespace {

// A piece of the line: the literal ones have their size at compile time,
// and are copied in a few moves rather than by a call each.
template <size_t N>
[[gnu::always_inline]] inline char* PutLiteral(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + (N - 1);
}

inline char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

char* SetSpeedLine::WriteFloor(char* at, int64_t floor) {
  char* end = WriteFloorKey(at);
  // A floor that is a 32-bit count in 32-bit arithmetic: the whole-path
  // circle on the 9 MB letter level ran 69.9M instructions so, 70.6M with
  // every floor converted as a 64-bit number (callgrind).
  if (floor >= 0 && floor <= INT32_MAX) return std::to_chars(end, end + 24, static_cast<uint32_t>(floor)).ptr;
  return std::to_chars(end, end + 24, floor).ptr;
}

char* SetSpeedLine::WriteFloorKey(char* at) { return PutLiteral(at, "\t\t{ \"floor\": "); }

char* SetSpeedLine::WriteAfterFloor(char* at, std::string_view type, std::string_view bpm, std::string_view tail) {
  // Built by copies into one buffer: a long circle writes an event for
  // nearly every tile, and a formatting call per line would cost more than
  // the rest of its work. With the literal pieces copied by moves of their
  // own size, the whole-path circle on the 9 MB letter level ran 91.5M
  // instructions against 92.9M with a copy call a piece (callgrind).
  char* end = PutLiteral(at, ", \"eventType\": \"SetSpeed\", \"speedType\": \"");
  end = Put(end, type.substr(0, 16));
  end = PutLiteral(end, "\", \"beatsPerMinute\": ");
  end = Put(end, bpm.substr(0, kLongestBpm));
  end = PutLiteral(end, ", \"bpmMultiplier\": ");
  end = Put(end, tail.substr(0, 16));
  *end++ = ',';
  return end;
}

}  // namespace tiletune
