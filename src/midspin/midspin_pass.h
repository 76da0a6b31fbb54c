// The midspin pass. A midspin tile ("!" in the path) is where the game's
// timing around a spin goes wrong; the pass moves the events that belong on
// it from the floor before, and slows the floor before down while speeding
// the midspin tile up by the same factor, so the spin lands on the beat.
#ifndef TILETUNE_MIDSPIN_MIDSPIN_PASS_H_
#define TILETUNE_MIDSPIN_MIDSPIN_PASS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/floor_field.h"
#include "scan/level_pass.h"

namespace tiletune {

inline constexpr char kMidspinOutputName[] = "less_midspin_bug.adofai";

class MidspinPass final : public LevelPass {
 public:
  void OnCapture(std::string_view tiles) override;
  // Inline: it runs for every event line (see RunLineLoop).
  std::string_view OnActionLine(const Line& line, const LineScanner& /*scanner*/) override {
    auto field = ReadFloorField(line.text);
    if (!field || field->number_end == field->number_start) return line.text;
    // The cheap test first: most lines are not on the floor before a midspin.
    if (!IsMidspinFloor(int64_t{field->value} + 1)) return line.text;
    return MoveOntoMidspin(line.text, *field);
  }
  void OnClosingLine(const LineScanner& scanner, LineWriter& out) override;

  // Tiles captured so far: the floor of the last captured tile.
  int32_t tab_idx = 0;
  // Floors of the midspin tiles, ascending.
  std::vector<int32_t> tab;

 private:
  bool IsMidspinFloor(int64_t floor) const {
    return floor >= 0 && floor < static_cast<int64_t>(is_midspin_.size()) && is_midspin_[floor];
  }
  // The rare part of OnActionLine, kept out of its way: the line is on the
  // floor before a midspin tile.
  std::string_view MoveOntoMidspin(std::string_view line, const FloorField& field);

  std::vector<bool> is_midspin_;  // indexed by floor, answers in O(1)
  std::string edited_;            // the raised copy of the current line
};

}  // namespace tiletune

#endif  // TILETUNE_MIDSPIN_MIDSPIN_PASS_H_
