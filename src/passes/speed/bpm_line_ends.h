// The part of a circle's BPM event line after its floor number, kept for
// the BPMs written last. A circle prints the same few BPMs again and again
// (its travel angles come from a handful of headings), so most lines are
// their floor and a copy of a kept end of fixed size: the whole-path circle
// on the 9 MB letter level ran 71.7M instructions so with 256 ends kept
// (74.3M with 64), 76.2M with each line built from its pieces and its BPM's
// kept text (callgrind). With 1024 (139 KB, made with the first line) the
// letter level's circle ran 65.7M against 66.6M with 256, the angle
// level's 74.5M against 75.5M, once the rest of the line was cheaper.
#ifndef TILETUNE_PASSES_SPEED_BPM_LINE_ENDS_H_
#define TILETUNE_PASSES_SPEED_BPM_LINE_ENDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "passes/speed/bpm_texts.h"

namespace tiletune {

class BpmLineEnds {
 public:
  // How much a kept end is copied with, whatever its length: the room
  // after the floor number must hold this many bytes.
  static constexpr size_t kCopySize = 128;

  struct End {
    uint64_t bits = 0;  // the BPM's exact bits: equal bits, equal line
    uint8_t size = 0;   // 0 while unused
    uint8_t bpm_at = 0;
    uint8_t bpm_size = 0;
    char text[kCopySize];
    std::string_view bpm() const { return {text + bpm_at, bpm_size}; }
  };

  // A copy keeps nothing: the ends are only ever a shortcut.
  BpmLineEnds() = default;
  BpmLineEnds(const BpmLineEnds&) {}
  BpmLineEnds& operator=(const BpmLineEnds&) { return *this; }

  // The end of a "Bpm" line of multiplier 1 for `bpm`, as SetSpeedLine
  // writes it after the floor; nullptr when it is too long to keep (its
  // line is then built from its pieces). Valid until the next call.
  const End* Find(double bpm, BpmTexts& texts) {
    uint64_t bits;
    std::memcpy(&bits, &bpm, sizeof bits);
    // Multiplicative hashing: the top bits of the product pick the entry.
    static_assert(kEntries == 1024, "the hash yields ten bits");
    size_t entry = (bits * 0x9E3779B97F4A7C15u) >> 54;
    // Inline for a BPM kept, nearly every line's: the whole-path circle on
    // the 9 MB angle level ran 70.8M instructions so, 71.8M with a call a
    // line (callgrind).
    if (ends_ && ends_[entry].size != 0 && ends_[entry].bits == bits) return &ends_[entry];
    return Keep(entry, bits, bpm, texts);
  }

 private:
  // Makes and keeps the end of `bpm` in `entry`.
  const End* Keep(size_t entry, uint64_t bits, double bpm, BpmTexts& texts);

  static constexpr size_t kEntries = 1024;
  // Made at the first line, so a run without circles does not clear them;
  // only their sizes are cleared (clearing the texts too cost the 9 MB
  // angle level's whole-path circle 0.14M instructions). The bytes past a
  // text's size are copied with it but never kept: the line ends before
  // them.
  std::unique_ptr<End[]> ends_;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_BPM_LINE_ENDS_H_
