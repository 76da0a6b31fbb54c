// One run of the tool, from the first question to the closing message,
// against whatever console, answers and files it is given.
#ifndef TILETUNE_APP_TOOL_RUN_H_
#define TILETUNE_APP_TOOL_RUN_H_

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "passes/level_change.h"
#include "passes/speed/circle_source.h"
#include "passes/speed/speed_pass.h"
#include "passes/speed_timeline.h"
#include "passes/tile_times.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace tiletune {

// The figures behind a run's summary, for a caller that tells them in its
// own words (the page, in whichever language it is switched to).
struct RunFigures {
  bool midspin = false;
  // The midspin pass.
  int64_t midspin_tiles = 0;
  int64_t moved_events = 0;
  int64_t inserted_pairs = 0;
  // Where the usual way would have changed the level's speed, the pass
  // kept it: speed events left on their floors, midspin tiles without 20,
  // and what the usual way would have changed.
  bool kept_speed = false;
  int64_t kept_speed_events = 0;
  int64_t left_out_speed_ups = 0;
  std::optional<SpeedTimeline::MidspinAftermath> usual_midspin_aftermath;
  // The speed pass: the first circles, each with its events, and totals.
  std::vector<SpeedPass::CircleReport> circles;
  int64_t circles_asked = 0;
  int64_t events_written = 0;
  int64_t floors_with_earlier_bpm = 0;
  int64_t restore_events = 0;
  int64_t unrestored_circles = 0;
  int64_t too_slow_to_restore = 0;
  // Circles that share floors: the first pairs, and how many there are.
  std::vector<SpeedPass::CircleOverlap> overlaps;
  int64_t overlap_count = 0;
  // What the circles, or the midspin pass, changed beyond their floors.
  std::vector<SpeedTimeline::CircleAftermath> circle_aftermaths;
  std::optional<SpeedTimeline::MidspinAftermath> midspin_aftermath;
  // The level sets no BPM of its own where the pass needed one.
  bool no_start_bpm = false;
};

// Told the level's speed by floor, before and after the pass, once a run
// has succeeded (the page draws it).
class TimelineListener {
 public:
  virtual ~TimelineListener() = default;
  virtual void OnTimeline(const SpeedTimeline& timeline) = 0;
};

// Told the time of every tile, before and after the pass, once a run has
// succeeded (the page draws and plays it).
class TileTimesListener {
 public:
  virtual ~TileTimesListener() = default;
  virtual void OnTileTimes(const TileTimes& times) = 0;
};

struct RunOptions {
  // The level to read; the file-name question is skipped when given.
  std::optional<std::string> level_name;
  // Where to write: a file, or a directory for the pass's own name in it.
  // By default the pass's own name in the current directory.
  std::optional<std::string> output_path;

  // The pass, when an option chose it: then nothing is asked, and the speed
  // pass takes `circles` (checked as answers are) instead of asking.
  enum class Pass { kMidspin, kSpeed };
  std::optional<Pass> pass;
  std::vector<Circle> circles;
  // Each of `circles` as the option gave it ("1-8@150"), for the message
  // that refuses it; where it is missing, the circle goes by its number.
  std::vector<std::string> circle_texts;
  // Everything but the output file: the level is read and the pass runs.
  bool dry_run = false;
  // Hears every change the pass makes (or would make, in a dry run).
  ChangeListener* changes = nullptr;
  // Where the list of every change goes, as CSV; written like the output,
  // and in a dry run too.
  std::optional<std::string> changes_path;
  // End each circle of the speed pass at the BPM the floor after it had
  // before the pass; without it a terminal is asked when that matters.
  bool restore_bpm = false;
  // Where the level's speed by floor goes, as CSV; written like the list of
  // changes.
  std::optional<std::string> timeline_path;
  // Told the speed by floor, every point of it, when the run succeeds.
  TimelineListener* timeline = nullptr;
  // Where the time of every tile goes, as CSV; written like the list of
  // changes.
  std::optional<std::string> times_path;
  // Told the time of every tile when the run succeeds.
  TileTimesListener* times = nullptr;
  // The language of every prompt and message.
  Language language = Language::kKorean;
  // Filled with the figures of the summary once the pass has run.
  RunFigures* figures = nullptr;
  // The tool was started as a double-click or a drag starts it: with no
  // arguments, or the level alone. Its window closes when the run ends, so
  // at a terminal the run waits for a key first. A command typed with
  // options runs in a shell that stays open, and waits for nothing.
  bool wait_for_key = true;
};

// Runs the dialogue and the chosen pass; returns the exit status.
int RunTool(Console& console, std::istream& answers, FileSystem& files, const RunOptions& options = {});

}  // namespace tiletune

#endif  // TILETUNE_APP_TOOL_RUN_H_
