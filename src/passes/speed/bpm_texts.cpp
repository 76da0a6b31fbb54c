#include "passes/speed/bpm_texts.h"

#include <cmath>
#include <cstring>

#include "base/fixed6_text.h"
#include "platform/number_text.h"

namespace tiletune {

double SmallestWrittenBpm() {
  auto written_above_zero = [](double bpm) {
    char text[BpmTexts::kLongestText];
    char* end = FormatFixed6(bpm, text, text + sizeof text);
    return std::string_view(text, end - text) != "0.000000";
  };
  // Half the last decimal, give or take the rounding of its text.
  double bpm = 0.0000005;
  while (written_above_zero(std::nextafter(bpm, 0.0))) bpm = std::nextafter(bpm, 0.0);
  while (!written_above_zero(bpm)) bpm = std::nextafter(bpm, 1.0);
  return bpm;
}

std::string_view BpmTexts::Format(double bpm) {
  uint64_t bits;
  std::memcpy(&bits, &bpm, sizeof bits);
  // Multiplicative hashing: the top bits of the product pick the entry.
  Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> 58];
  static_assert(kEntries == 64, "the hash yields six bits");
  if (entry.size != 0 && entry.bits == bits) return {entry.text, entry.size};

  // Whole-number arithmetic for the usual values: the library's formatting
  // cost the whole-path circle on the 9 MB letter level about 140
  // instructions an event.
  char* end = WriteFixed6(bpm, scratch_);
  if (end == nullptr) end = FormatFixed6(bpm, scratch_, scratch_ + sizeof scratch_);
  size_t size = end - scratch_;
  if (size > kLongestKept) return {scratch_, size};
  std::memcpy(entry.text, scratch_, size);
  entry.bits = bits;
  entry.size = static_cast<uint8_t>(size);
  return {entry.text, size};
}

}  // namespace tiletune
