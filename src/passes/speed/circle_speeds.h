// The BPM events of magic circles. For each tile of a circle the travel
// angle is the angle swept between the heading that enters the tile and the
// heading that leaves it, in the tile's sense of rotation; wherever it
// changes, an event sets the BPM to circle BPM * travel / 180, so that every
// tile of the circle takes the same time to play.
#ifndef TILETUNE_PASSES_SPEED_CIRCLE_SPEEDS_H_
#define TILETUNE_PASSES_SPEED_CIRCLE_SPEEDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "level/level_pass.h"
#include "passes/event_line.h"
#include "passes/level_change.h"
#include "passes/speed/bpm_line_ends.h"
#include "passes/speed/bpm_texts.h"
#include "passes/speed/circle_source.h"
#include "passes/speed/floor_digits.h"
#include "passes/speed/step_headings.h"
#include "passes/speed/tile_angles.h"
#include "passes/speed/tile_path.h"

namespace tiletune {

// The travel angle of one tile, from the heading that enters it and the one
// that leaves it (both reduced to one turn here), whether an odd run of
// midspins follows it, and its sense of rotation. In (0, 360]: a sweep
// below a billionth of a degree is a whole turn off by a rounding error.
double TravelAngle(double current_heading, double next_heading, bool odd_midspin_run, bool clockwise);

class CircleSpeeds {
 public:
  // Called once at the end of the actions array, before its first circle:
  // the step tile counters carry from circle to circle only within it.
  void ResetStepCounters();

  // Writes the BPM events of `circle`, which is empty or lies within floors
  // 1 to path.LastCircleFloor(); `clockwise` has an entry for every floor.
  // Each event is also told to `changes`, when given, under the circle's
  // `number`; with none, no record of an event is built. Returns the
  // number of events written.
  int64_t WriteEvents(const Circle& circle, int32_t number, const TilePath& path,
                      const std::vector<bool>& clockwise, EventLineSink& out, ChangeListener* changes);
  // The smallest travel angle among the tiles of the circle WriteEvents
  // wrote last (infinite when it had none): with the circle's BPM, it
  // tells whether any of its events went below smallest_bpm().
  double smallest_travel() const { return smallest_travel_; }

  // The smallest travel angle among the tiles of `circle`, walked as
  // WriteEvents would walk it next, but writing nothing and changing
  // nothing the next circle starts from. A walk over the circle's tiles:
  // for a source that can ask for its BPM again.
  double SmallestTravel(const Circle& circle, const TilePath& path, const std::vector<bool>& clockwise) const;
  // Walks `circle` as WriteEvents would, moving the headings and step
  // counters along, but writes nothing; returns its smallest travel angle
  // (infinite when it has no tile).
  double WalkPast(const Circle& circle, const TilePath& path, const std::vector<bool>& clockwise);
  // How many events WriteEvents would write for `circle` next, walked as
  // SmallestTravel walks it.
  int64_t CountEvents(const Circle& circle, const TilePath& path, const std::vector<bool>& clockwise) const;
  // The smallest circle BPM at which a tile of `travel` degrees gets an
  // event of at least smallest_bpm(); infinite when none does.
  double SmallestCircleBpm(double travel) const;

  // The travel angle of every floor of `path`, as one circle over floors 1
  // to path.LastCircleFloor() would sweep it: NaN where that circle gives
  // none (a midspin after a tile, and the floors past the last it may use).
  static std::vector<double> PathTravels(const TilePath& path, const std::vector<bool>& clockwise);

  // Writes one BPM event on `floor`, as the circles' events are written,
  // and tells it to `changes`; `restore` marks one that ends circle
  // `number` at the level's own BPM. Returns the BPM's text, valid until
  // the next event.
  std::string_view WriteBpmEvent(int32_t floor, double bpm, int32_t number, bool restore, EventLineSink& out,
                     ChangeListener* changes);

  // Tells `changes` the last event written, as WriteBpmEvent would have,
  // under circle `number`: for a listener that only wants a circle's last
  // event, which then costs the other events nothing.
  void TellLastEvent(int32_t number, ChangeListener& changes);

  // The smallest BPM an event can set: its text shows 0.000001.
  double smallest_bpm() const { return smallest_bpm_; }

 private:
  // Calls visit(k, travel) for each tile of `circle` that gets a travel
  // angle, in order, moving the headings and step counters along.
  template <typename Visit>
  void WalkCircle(const Circle& circle, const TilePath& path, const std::vector<bool>& clockwise, Visit&& visit);
  // The table's pair for tile k, or nullptr.
  const TileAngle* AngleOf(const TilePath& path, size_t k);
  // The travel angle of tile k; sets *next_k to the next tile to process.
  double Travel(const TilePath& path, size_t k, bool clockwise, size_t* next_k);

  const double smallest_bpm_ = SmallestWrittenBpm();
  TileAngles tile_angles_;
  TileAngle angle_tile_{TilePath::kAngleTile, 0};  // the pair of the last angle tile looked up
  BpmTexts bpm_texts_;
  BpmLineEnds line_ends_;
  FloorDigits floor_digits_;
  int32_t last_floor_ = 0;  // of the last event written
  double last_bpm_ = 0;
  StepHeadings steps_;
  // Headings of the current tile and the one after it. They keep their
  // values across tiles and circles: a circle that starts on a midspin
  // reuses the headings the previous tile left.
  double current_heading_ = 0;
  double next_heading_ = 0;
  double smallest_travel_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_CIRCLE_SPEEDS_H_
