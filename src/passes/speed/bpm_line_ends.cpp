/*
 * On a lookup miss, formats the BPM, builds the line's tail once and stores it over whatever held
 * that entry.
 */
#include "passes/speed/bpm_line_ends.h"

#include <cstring>

#include "passes/event_line.h"

namespace tiletune {

const BpmLineEnds::End* BpmLineEnds::Keep(size_t entry, uint64_t bits, double bpm, BpmTexts& texts) {
  if (!ends_) ends_.reset(new End[kEntries]);
  End& end = ends_[entry];
  std::string_view text = texts.Format(bpm);
  char line[SetSpeedLine::kLongestLine];
  char* after = SetSpeedLine::WriteAfterFloor(line, "Bpm", text, "1}");
  auto size = static_cast<size_t>(after - line);
  // Checked before the entry is touched, so an oversized end (BPM text over 41 characters) leaves
  // the older one intact.
  if (size > kCopySize) return nullptr;
  std::memcpy(end.text, line, size);
  end.bits = bits;
  end.size = static_cast<uint8_t>(size);
  // The BPM stands right before the multiplier's key, which ends the line.
  constexpr std::string_view kAfterBpm = ", \"bpmMultiplier\": 1},";
  // For "150.000000" the end is 97 bytes, so bpm_at is 97 - 22 - 10 = 65.
  end.bpm_at = static_cast<uint8_t>(size - kAfterBpm.size() - text.size());
  end.bpm_size = static_cast<uint8_t>(text.size());
  return &end;
}

}  // namespace tiletune
