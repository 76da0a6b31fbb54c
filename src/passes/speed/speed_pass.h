// The speed pass: collects the path and the reversal events while the level
// is copied, then at the end of the actions array asks for the magic
// circles and writes their BPM events in front of its closing bracket. No
// input line is changed.
#ifndef TILETUNE_PASSES_SPEED_SPEED_PASS_H_
#define TILETUNE_PASSES_SPEED_SPEED_PASS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "level/level_pass.h"
#include "passes/level_change.h"
#include "passes/speed/circle_source.h"
#include "passes/speed/circle_speeds.h"
#include "passes/speed/rotation_map.h"
#include "passes/speed/tile_path.h"

namespace tiletune {

inline constexpr char kSpeedOutputName[] = "get_speed.adofai";

class SpeedPass final : public LevelPass {
 public:
  // What one circle wrote, for the summary.
  struct CircleReport {
    Circle circle;
    int64_t events;
  };

  explicit SpeedPass(CircleSource& circles, ChangeListener* changes = nullptr)
      : circles_(circles), changes_(changes) {}

  void OnLetterTiles(std::string_view letters) override { path_.AddLetters(letters); }
  void OnAngleTiles(std::span<const double> headings) override { path_.AddHeadings(headings); }
  std::optional<int32_t> OnActionMember(const ActionMember& member) override;
  void OnActionsEnd(EventLineSink& out) override;

  // The first kReportedCircles circles, and the totals over all of them.
  static constexpr size_t kReportedCircles = 100;
  const std::vector<CircleReport>& circle_reports() const { return circle_reports_; }
  int64_t circles_asked() const { return circles_asked_; }
  int64_t events_written() const { return events_written_; }
  // How many floors inside the circles already held a BPM event before
  // this run: a second run over the same range shows here.
  int64_t floors_with_earlier_bpm() const { return floors_with_earlier_bpm_; }

 private:
  // Counts the floors of bpm_floors_ that some circle covers.
  int64_t CountCoveredBpmFloors();

  CircleSource& circles_;
  ChangeListener* changes_;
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
