// Where the speed pass gets its magic circles: the person at the console, a
// script, or a page in the browser. The pass asks for them at the end of
// the actions array, when it knows which floors a circle may use.
#ifndef TILETUNE_PASSES_SPEED_CIRCLE_SOURCE_H_
#define TILETUNE_PASSES_SPEED_CIRCLE_SOURCE_H_

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "passes/speed_timeline.h"

namespace tiletune {

struct Circle {
  int32_t start_tile;  // first floor, inclusive
  int32_t end_tile;    // last floor, inclusive; below start_tile: no tiles
  double bpm;          // above 0
};

// What the pass can tell of a circle before it writes it.
class CircleLimits {
 public:
  virtual ~CircleLimits() = default;
  // The smallest BPM at which no event of the circle over floors `start`
  // to `end` (a range a circle may use) would be written as 0.000000;
  // infinite when none is. It walks the circle's tiles: worth it only
  // where a refused BPM can be asked again.
  virtual double SmallestBpm(int32_t start, int32_t end) = 0;
};

// A circle's BPM was too small for one of its events, found as they were
// written: the source could not have been asked again. Nothing written so
// far may be kept.
class CircleBpmTooSmall : public std::runtime_error {
 public:
  CircleBpmTooSmall(int32_t number, double smallest_bpm)
      : std::runtime_error("circle BPM too small"), number_(number), smallest_bpm_(smallest_bpm) {}
  // The circle's, from 1.
  int32_t number() const { return number_; }
  // As CircleLimits::SmallestBpm tells it.
  double smallest_bpm() const { return smallest_bpm_; }

 private:
  int32_t number_;
  double smallest_bpm_;
};

// The circles would insert more BPM events than a run takes, found before
// the circle that passes the bound is written. Nothing written so far may
// be kept.
class TooManyBpmEvents : public std::runtime_error {
 public:
  TooManyBpmEvents(int32_t number, int64_t events, int64_t bound)
      : std::runtime_error("too many BPM events"), number_(number), events_(events), bound_(bound) {}
  // The circle that passes the bound, from 1.
  int32_t number() const { return number_; }
  // The events of the circles up to and including it.
  int64_t events() const { return events_; }
  int64_t bound() const { return bound_; }

 private:
  int32_t number_;
  int64_t events_;
  int64_t bound_;
};

class CircleSource {
 public:
  virtual ~CircleSource() = default;
  // How many circles follow. `last_floor` is the last floor a circle may
  // use (0: none).
  virtual int32_t AskCircleCount(int32_t last_floor) = 0;
  // Circle `number` (from 1). Either empty (end below start) or within
  // floors 1 to `last_floor`. A BPM below `limits` is refused where it can
  // be asked again; elsewhere the pass finds it as it writes the circle.
  virtual Circle AskCircle(int32_t number, int32_t last_floor, CircleLimits& limits) = 0;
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
