// The BPM value of an event as the events print it: fixed notation with six
// decimals. A circle prints the same few values again and again, as its
// travel angles come from a handful of headings, so recent texts are kept
// and reused rather than formatted anew for every event: on the benchmark's
// level whose travel angle changes at nearly every tile (a million events),
// the speed pass took 0.51 s with the kept texts against 0.60 s without
// (medians of five runs).
#ifndef TILETUNE_PASSES_SPEED_BPM_TEXTS_H_
#define TILETUNE_PASSES_SPEED_BPM_TEXTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tiletune {

// The smallest BPM whose text shows a speed at all (0.000001): anything
// below it would be written as 0.000000, a BPM of 0 the level never meant.
double SmallestWrittenBpm();

class BpmTexts {
 public:
  // Enough for any double in fixed notation with six decimals.
  static constexpr size_t kLongestText = 330;

  // The text of `bpm`, at most kLongestText long; valid until the next call.
  std::string_view Format(double bpm);

 private:
  // Longer than any value a 32-bit circle BPM times a travel angle gives.
  static constexpr size_t kLongestKept = 40;
  static constexpr size_t kEntries = 64;

  struct Entry {
    uint64_t bits = 0;  // the value's exact bits: equal bits, equal text
    uint8_t size = 0;   // 0 while unused
    char text[kLongestKept];
  };
  std::array<Entry, kEntries> entries_{};
  char scratch_[kLongestText];  // for a value too long to keep
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_BPM_TEXTS_H_
