/*
 * Gathers an event line in a stack buffer, so the writer gets it whole unless a piece overflows.
 */
#include "scan/event_line.h"

#include <algorithm>
#include <charconv>

namespace tiletune {

void WriteEventLine(LineWriter& out, int64_t floor, std::initializer_list<std::string_view> rest) {
  constexpr std::string_view kHead = "\t\t{ \"floor\": ";
  char line[512];
  char* end = std::copy(kHead.begin(), kHead.end(), line);
  end = std::to_chars(end, end + 24, floor).ptr;
  for (std::string_view piece : rest) {
    // Head and number take at most 13 + 20 of the 512 bytes, so pieces totalling up to 479 always
    // fit.
    if (piece.size() > static_cast<size_t>(line + sizeof line - end)) {
      // Longer than any event the passes write; then piece by piece.
      out.Write(std::string_view(line, end - line), false);
      end = line;
      out.Write(piece, false);
      continue;
    }
    end = std::copy(piece.begin(), piece.end(), end);
  }
  out.WriteLine(std::string_view(line, end - line));
}

}  // namespace tiletune
