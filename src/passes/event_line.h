// The event lines the passes insert. All of them set the speed on a floor,
// as a multiplier (midspin pass) or as a BPM (speed pass), and share one
// layout; the game's own events are written the same way.
#ifndef TILETUNE_PASSES_EVENT_LINE_H_
#define TILETUNE_PASSES_EVENT_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tiletune {

class SetSpeedLine {
 public:
  // The longest BPM text: any double in fixed notation with six decimals.
  static constexpr size_t kLongestBpm = 330;

  // The line, without its line end, for an event on `floor` of speed type
  // `type` ("Multiplier" or "Bpm"), `bpm` as the BPM's text and `tail` as
  // the multiplier's text and the closing brace. Valid until the next call.
  std::string_view Build(int64_t floor, std::string_view type, std::string_view bpm, std::string_view tail) {
    return {line_, static_cast<size_t>(Write(line_, floor, type, bpm, tail) - line_)};
  }
  // The same line written at `at`, which has room for kLongestLine bytes;
  // returns its end.
  static char* Write(char* at, int64_t floor, std::string_view type, std::string_view bpm, std::string_view tail) {
    return WriteAfterFloor(WriteFloor(at, floor), type, bpm, tail);
  }
  // The line in two parts, for a writer that keeps the second, which does
  // not change with the floor: up to the floor number, and after it.
  static char* WriteFloor(char* at, int64_t floor);
  // The part before the floor number's digits.
  static char* WriteFloorKey(char* at);
  static char* WriteAfterFloor(char* at, std::string_view type, std::string_view bpm, std::string_view tail);
  static constexpr size_t kLongestLine = 512;

 private:
  char line_[kLongestLine];
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_EVENT_LINE_H_
