#include "passes/speed/bpm_line_ends.h"

#include <cstring>

#include "passes/event_line.h"

namespace tiletune {

const BpmLineEnds::End* BpmLineEnds::Find(double bpm, BpmTexts& texts) {
  uint64_t bits;
  std::memcpy(&bits, &bpm, sizeof bits);
  if (!ends_) ends_.reset(new End[kEntries]);
  // Multiplicative hashing: the top bits of the product pick the entry.
  End& end = ends_[(bits * 0x9E3779B97F4A7C15u) >> 54];
  static_assert(kEntries == 1024, "the hash yields ten bits");
  if (end.size != 0 && end.bits == bits) return &end;

  std::string_view text = texts.Format(bpm);
  char line[SetSpeedLine::kLongestLine];
  char* after = SetSpeedLine::WriteAfterFloor(line, "Bpm", text, "1}");
  auto size = static_cast<size_t>(after - line);
  if (size > kCopySize) return nullptr;
  std::memcpy(end.text, line, size);
  end.bits = bits;
  end.size = static_cast<uint8_t>(size);
  // The BPM stands right before the multiplier's key, which ends the line.
  constexpr std::string_view kAfterBpm = ", \"bpmMultiplier\": 1},";
  end.bpm_at = static_cast<uint8_t>(size - kAfterBpm.size() - text.size());
  end.bpm_size = static_cast<uint8_t>(text.size());
  return &end;
}

}  // namespace tiletune
