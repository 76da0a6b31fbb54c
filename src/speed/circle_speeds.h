// The BPM events of magic circles. For each tile of a circle the travel
// angle is the angle swept between the heading that enters the tile and the
// heading that leaves it, in the tile's sense of rotation; wherever it
// changes, an event sets the BPM to circle BPM * travel / 180, so that every
// tile of the circle takes the same time to play.
#ifndef TILETUNE_SPEED_CIRCLE_SPEEDS_H_
#define TILETUNE_SPEED_CIRCLE_SPEEDS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "scan/line_writer.h"
#include "speed/bpm_texts.h"
#include "speed/tile_angles.h"

namespace tiletune {

struct Circle {
  int32_t start_tile;  // first floor, inclusive
  int32_t end_tile;    // last floor, inclusive
  int32_t bpm;
};

// The last floor a circle may end on: the floor just before the last tile of
// `path` that is not "!", so every tile of the circle, and the run of "!"
// after it, is followed by a tile inside the path. 0 when there is none.
int32_t LastCircleFloor(std::string_view path);

// A circle reads outside the path unless it is empty or lies within
// floors 1 to LastCircleFloor(path).
bool CircleFitsPath(const Circle& circle, std::string_view path);

double _abs(double x);

class CircleSpeeds {
 public:
  CircleSpeeds() : tiles_and_angles_(BuildTileAngles()), tile_angles_(tiles_and_angles_) {}

  // Called once at every closing line, before its first circle: the step
  // tile counters carry from circle to circle only within one closing line.
  void ResetCounters();

  // Writes the BPM events of `circle`, which must fit `path`; a circle that
  // does not is ignored. `is_clockwork` has an entry for every floor.
  void WriteEvents(const Circle& circle, std::string_view path,
                   const std::vector<int32_t>& is_clockwork, LineWriter& out);

  const std::vector<TileAngle>& tiles_and_angles() const { return tiles_and_angles_; }

 private:
  // The heading a step tile adds to its own angle, from the step tiles seen
  // since the last letter and that letter's heading.
  double HeadingOffset() const;
  // Computes the travel angle of tile k; returns the index of the next tile
  // to process.
  double Travel(std::string_view path, size_t k, bool clockwise, size_t* next_k);

  std::vector<TileAngle> tiles_and_angles_;
  TileAngleIndex tile_angles_;  // tiles_and_angles_, looked up in one step
  BpmTexts bpm_texts_;
  int32_t fives_ = 0, sixes_ = 0, sevens_ = 0, eights_ = 0;
  double base_angle_ = 0;
  // Headings of the current tile and the one after it. They keep their
  // values across tiles, circles and closing lines: a circle that starts on
  // a "!" tile reuses the headings the previous tile left.
  double cur_angle_ = 0;
  double next_angle_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_SPEED_CIRCLE_SPEEDS_H_
