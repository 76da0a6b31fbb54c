// The heading each tile of a path is laid in. A letter's heading is its
// own; a step tile (5 to 8) adds its step to the steps seen since the last
// letter and that letter's heading. The speed pass walks circles with it,
// and the page walks the whole path with it to draw the tiles where the
// speed pass sees them.
#ifndef TILETUNE_PASSES_SPEED_STEP_HEADINGS_H_
#define TILETUNE_PASSES_SPEED_STEP_HEADINGS_H_

#include <cstdint>
#include <vector>

#include "passes/speed/tile_angles.h"
#include "passes/speed/tile_path.h"

namespace tiletune {

// x minus whole turns, with the turn count truncated to a 32-bit integer and
// multiplied out in integers: the exact steps the travel comparison was
// tuned against.
inline double ReduceToTurn(double x) {
  auto turns = static_cast<int32_t>(x / 360);
  return x - static_cast<double>(360 * turns);
}

class StepHeadings {
 public:
  // The step counters start again; the last letter's heading stays.
  void ResetSteps() { fives_ = sixes_ = sevens_ = eights_ = 0; }
  // As if no letter had been seen.
  void ResetBase() { base_angle_ = 0; }

  // The heading of tile `pair` where it stands, moving past it: a step tile
  // counts itself, a letter (or an angle tile) becomes the new base.
  double Enter(const TileAngle& pair) {
    // The offset only for a step tile: worked out for every tile, it cost
    // the whole-path circle on the 9 MB letter level 1.1M instructions, as
    // the compiler keeps floating-point work it cannot prove free of traps.
    double heading = pair.angle;
    switch (pair.tile) {
      case '5': heading += ReduceToTurn(Offset()); fives_ = (fives_ + 1) % 5; break;
      case '6': heading += ReduceToTurn(Offset()); sixes_ = (sixes_ + 1) % 5; break;
      case '7': heading += ReduceToTurn(Offset()); sevens_ = (sevens_ + 1) % 7; break;
      case '8': heading += ReduceToTurn(Offset()); eights_ = (eights_ + 1) % 7; break;
      default:
        base_angle_ = pair.angle;
        ResetSteps();
        break;
    }
    return heading;
  }

  // The heading tile `pair` would have if it came next, moving past nothing.
  double Peek(const TileAngle& pair) const {
    double heading = pair.angle;
    if (IsStepTile(pair.tile)) heading += ReduceToTurn(Offset());
    return heading;
  }

 private:
  // Kept in this order, each step rounded on its own: a different order or
  // a fused multiply-add changes the last bits, and those decide which
  // events are written.
  double Offset() const {
    double steps = static_cast<double>(72 * fives_ + 288 * sixes_) + sevens_ * kSevenStep;
    double offset = eights_ * kEightStep + steps;
    return offset + base_angle_;
  }

  int32_t fives_ = 0, sixes_ = 0, sevens_ = 0, eights_ = 0;
  double base_angle_ = 0;
};

// The heading of every tile of `path`, walked from its first tile, reduced
// to one turn: kMidspinHeading for a midspin, and for a character the
// passes do not know the heading of the tile before it (0 at the start).
std::vector<double> LaidHeadings(const TilePath& path);

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_STEP_HEADINGS_H_
