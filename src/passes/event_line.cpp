#include "passes/event_line.h"

#include <algorithm>
#include <charconv>

namespace tiletune {

std::string_view SetSpeedLine::Build(int64_t floor, std::string_view type, std::string_view bpm,
                                     std::string_view tail) {
  // Built by copies into one buffer: a long circle writes an event for
  // nearly every tile, and a formatting call per line would cost more than
  // the rest of its work.
  auto put = [](char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); };
  char* end = put(line_, "\t\t{ \"floor\": ");
  end = std::to_chars(end, end + 24, floor).ptr;
  end = put(end, ", \"eventType\": \"SetSpeed\", \"speedType\": \"");
  end = put(end, type.substr(0, 16));
  end = put(end, "\", \"beatsPerMinute\": ");
  end = put(end, bpm.substr(0, kLongestBpm));
  end = put(end, ", \"bpmMultiplier\": ");
  end = put(end, tail.substr(0, 16));
  *end++ = ',';
  return std::string_view(line_, static_cast<size_t>(end - line_));
}

}  // namespace tiletune
