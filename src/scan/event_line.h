// The event lines both passes insert: two tabs, an opening brace, the floor
// key and number, then the rest of the event. A long circle inserts one for
// nearly every other tile, so each is assembled on the stack and handed to
// the writer in one piece.
#ifndef TILETUNE_SCAN_EVENT_LINE_H_
#define TILETUNE_SCAN_EVENT_LINE_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "scan/line_writer.h"

namespace tiletune {

// Writes `\t\t{ "floor": FLOOR` followed by the pieces of `rest`, and CR LF.
void WriteEventLine(LineWriter& out, int64_t floor, std::initializer_list<std::string_view> rest);

}  // namespace tiletune

#endif  // TILETUNE_SCAN_EVENT_LINE_H_
