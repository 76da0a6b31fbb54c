// The speed pass: collects the path and the reversal events while the level
// is copied, then at the end of the actions array asks for the magic
// circles and writes their BPM events in front of its closing bracket. No
// input line is changed.
#ifndef TILETUNE_PASSES_SPEED_SPEED_PASS_H_
#define TILETUNE_PASSES_SPEED_SPEED_PASS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "level/level_pass.h"
#include "passes/level_change.h"
#include "passes/speed/circle_source.h"
#include "passes/speed/circle_speeds.h"
#include "passes/speed/rotation_map.h"
#include "passes/speed/tile_path.h"
#include "passes/speed_timeline.h"

namespace tiletune {

inline constexpr char kSpeedOutputName[] = "get_speed.adofai";

class SpeedPass final : public LevelPass {
 public:
  // What one circle wrote, for the summary.
  struct CircleReport {
    Circle circle;
    int64_t events;
  };

  // Two circles that share floors: on those the events of the later one
  // stand last in the actions array, so its speed is the one that holds.
  struct CircleOverlap {
    int32_t earlier;  // circle numbers, from 1
    int32_t later;
    int32_t first_floor;  // the shared floors
    int32_t last_floor;
  };

  struct Options {
    // End each circle at the BPM the floor after it had before the pass.
    bool restore_bpm = false;
    // Tell the timeline every inserted event, for every point of it.
    // Without it a circle tells only its last event, which is all the
    // floors outside circles need: a circle over a whole path of a million
    // turns then costs the timeline no memory, nor a parse, per event.
    bool keep_every_event = false;
  };

  explicit SpeedPass(CircleSource& circles, ChangeListener* changes = nullptr)
      : SpeedPass(circles, changes, Options()) {}
  SpeedPass(CircleSource& circles, ChangeListener* changes, const Options& options)
      : circles_(circles), changes_(changes), options_(options) {}

  void OnLetterTiles(std::string_view letters) override { path_.AddLetters(letters); }
  void OnAngleTiles(std::span<const double> headings) override { path_.AddHeadings(headings); }
  void OnAngleList(ChunkedList<double>&& headings) override { path_.TakeHeadings(std::move(headings)); }
  std::optional<int32_t> OnActionMember(const ActionMember& member) override;
  void OnActionsEnd(EventLineSink& out) override;
  void OnSettingsBpm(double bpm) override { timeline_.SetStartBpm(bpm); }

  // The level's speed before and after the pass.
  const SpeedTimeline& timeline() const { return timeline_; }
  // The events that end a circle at the level's own BPM, and the circles
  // that could not have one because the BPM there is unknown.
  int64_t restore_events() const { return restore_events_; }
  int64_t unrestored_circles() const { return unrestored_circles_; }
  // The circles not ended at the level's own BPM as it is below any an
  // event can set (under 0.000001, or not above 0) on the floor after them.
  int64_t too_slow_to_restore() const { return too_slow_to_restore_; }
  // What the circles change beyond their ends, in the level as written.
  const std::vector<SpeedTimeline::CircleAftermath>& circle_aftermaths() const { return aftermaths_; }
  // The circles asked for that hold any floor.
  size_t circles_with_tiles() const { return circles_with_tiles_.size(); }
  // Whether the person was asked to end the circles at the level's own
  // BPM, and was told before what they change beyond their ends.
  bool restore_asked() const { return restore_asked_; }
  // Circles that share floors: the first kReportedCircles pairs, and how
  // many pairs there are.
  const std::vector<CircleOverlap>& overlaps() const { return overlaps_; }
  int64_t overlap_count() const { return overlap_count_; }

  // The most BPM events the circles of one run may insert on a path of
  // `tiles` tiles. A circle writes at most one event a tile, so beyond a
  // few a tile the circles only override one another's events (the later
  // circle's stand last); without a bound, thousands of overlapping
  // circles from an answer file would write a level of many gigabytes.
  static constexpr int64_t kEventsPerTile = 4;
  static constexpr int64_t kLeastEventBound = 1'000'000;
  static int64_t EventBound(size_t tiles) {
    return std::max<int64_t>(kLeastEventBound, kEventsPerTile * static_cast<int64_t>(tiles));
  }

  // The first kReportedCircles circles, and the totals over all of them.
  static constexpr size_t kReportedCircles = 100;
  const std::vector<CircleReport>& circle_reports() const { return circle_reports_; }
  int64_t circles_asked() const { return circles_asked_; }
  int64_t events_written() const { return events_written_; }
  // How many floors inside the circles already held a BPM event before
  // this run: a second run over the same range shows here.
  int64_t floors_with_earlier_bpm() const { return floors_with_earlier_bpm_; }

 private:
  // Finds the circles that share floors.
  void FindOverlaps();
  // Counts the floors of bpm_floors_ that some circle covers.
  int64_t CountCoveredBpmFloors();
  // After the circles: the events that end each of them at the level's
  // own BPM, when asked for.
  void RestoreBpm(EventLineSink& out);

  // Tells the timeline each inserted event, and the caller's listener too.
  class InsertedEvents : public ChangeListener {
   public:
    InsertedEvents(SpeedTimeline& timeline, ChangeListener* also, bool keep_every_event)
        : timeline_(timeline), also_(also), keep_every_event_(keep_every_event) {}
    void OnChange(const LevelChange& change) override;
    // Whether every event is wanted, not only each circle's last.
    bool wants_every_event() const { return also_ != nullptr || keep_every_event_; }
    // The circle's events are over: its last one is told now, when only
    // that one is kept.
    void EndCircle();

   private:
    SpeedTimeline& timeline_;
    ChangeListener* also_;
    bool keep_every_event_;
    bool last_pending_ = false;
    int32_t last_floor_ = 0;
    std::string last_text_;
  };

  CircleSource& circles_;
  ChangeListener* changes_;
  Options options_;
  SpeedTimeline timeline_;
  struct NumberedCircle {
    int32_t number, start, end;
  };
  std::vector<NumberedCircle> circles_with_tiles_;  // in circle order
  std::vector<CircleOverlap> overlaps_;
  int64_t overlap_count_ = 0;
  bool restore_asked_ = false;
  std::vector<SpeedTimeline::CircleAftermath> aftermaths_;
  int64_t restore_events_ = 0;
  int64_t unrestored_circles_ = 0;
  int64_t too_slow_to_restore_ = 0;
  TilePath path_;
  // Made at the first member, when the path is whole: the path comes
  // before the actions array, or is not used at all.
  std::optional<ReversalFloors> reversals_;
  CircleSpeeds speeds_;
  std::vector<CircleReport> circle_reports_;
  int64_t circles_asked_ = 0;
  int64_t events_written_ = 0;
  std::vector<int32_t> bpm_floors_;  // members that set a BPM, in file order
  std::vector<Circle> covered_;      // the circles that hold any floor
  int64_t floors_with_earlier_bpm_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_SPEED_PASS_H_
