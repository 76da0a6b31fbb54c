// Where the speed pass gets its magic circles: the person at the console, a
// script, or a page in the browser. The pass asks for them at the end of
// the actions array, when it knows which floors a circle may use.
#ifndef TILETUNE_PASSES_SPEED_CIRCLE_SOURCE_H_
#define TILETUNE_PASSES_SPEED_CIRCLE_SOURCE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "passes/speed_timeline.h"

namespace tiletune {

struct Circle {
  int32_t start_tile;  // first floor, inclusive
  int32_t end_tile;    // last floor, inclusive; below start_tile: no tiles
  double bpm;          // above 0
};

class CircleSource {
 public:
  virtual ~CircleSource() = default;
  // How many circles follow. `last_floor` is the last floor a circle may
  // use (0: none).
  virtual int32_t AskCircleCount(int32_t last_floor) = 0;
  // Circle `number` (from 1). Either empty (end below start) or within
  // floors 1 to `last_floor`.
  virtual Circle AskCircle(int32_t number, int32_t last_floor) = 0;
  // Asked once after the circles, only when some circle would leave the
  // level at another speed after its end (`aftermaths`, which the person
  // is told first): whether each circle should end at the BPM its next
  // floor had before the pass. Nothing from a source that cannot ask.
  virtual std::optional<bool> AskRestoreBpm(const std::vector<SpeedTimeline::CircleAftermath>& aftermaths) {
    (void)aftermaths;
    return std::nullopt;
  }
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_CIRCLE_SOURCE_H_
