// The speed pass: collects the reversal events while the actions section is
// copied, then at its closing line asks for the magic circles and writes
// their BPM events in front of it. No input line is changed.
#ifndef TILETUNE_SPEED_SPEED_PASS_H_
#define TILETUNE_SPEED_SPEED_PASS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/dialogue.h"
#include "scan/floor_field.h"
#include "scan/level_pass.h"
#include "scan/pair_lookahead.h"
#include "speed/circle_speeds.h"

namespace tiletune {

inline constexpr char kSpeedOutputName[] = "get_speed.adofai";

class SpeedPass final : public LevelPass {
 public:
  explicit SpeedPass(Dialogue& dialogue) : dialogue_(dialogue) {}

  // Inline: it runs for every event line (see RunLineLoop). The floor is
  // read only on the few lines that hold the reversal pair.
  std::string_view OnActionLine(const Line& line, const LineScanner& /*scanner*/) override {
    if (reversal_pair_.InLine(line)) {
      if (auto field = ReadFloorField(line.text)) rot.push_back(field->value);
    }
    return line.text;
  }
  void OnClosingLine(const LineScanner& scanner, LineWriter& out) override;

  // Floors of the reversal events, behind a leading 1 for the start of the
  // path, in file order.
  std::vector<int32_t> rot{1};
  // Sense of rotation per floor (1 clockwise), built at the first closing
  // line and kept for later ones.
  std::vector<int32_t> is_clockwork;

 private:
  Circle AskCircle(int32_t number, std::string_view path);

  Dialogue& dialogue_;
  // Few lines are reversals: the search for their pair runs ahead.
  PairLookahead reversal_pair_{'T', 'w'};
  CircleSpeeds speeds_;
  bool map_built_ = false;
};

}  // namespace tiletune

#endif  // TILETUNE_SPEED_SPEED_PASS_H_
