// One run of the tool, from the first question to the closing message,
// against whatever console, answers and files it is given.
#ifndef TILETUNE_APP_TOOL_RUN_H_
#define TILETUNE_APP_TOOL_RUN_H_

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "app/texts.h"
#include "passes/level_change.h"
#include "passes/speed/circle_source.h"
#include "passes/speed/speed_pass.h"
#include "passes/speed_timeline.h"
#include "passes/tile_times.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace tiletune {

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
  // Filled with what the run tells once it has succeeded, as lines the
  // caller may render in any language.
  RunReport* report = nullptr;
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
