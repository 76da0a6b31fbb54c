// What a run says once its pass has run, as data: the lines of its report
// in the order the console tells them, each a text of the table with the
// values it is filled with. The console renders them in its language and
// joins them; the page renders the very same lines in whichever language
// it is switched to, so the two cannot drift apart.
#ifndef TILETUNE_APP_RUN_REPORT_H_
#define TILETUNE_APP_RUN_REPORT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "app/texts.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"
#include "passes/speed_timeline.h"
#include "passes/tile_times.h"

namespace tiletune {

struct ReportLine {
  // What the line is to the person reading it, so the page can set the
  // warnings apart: a file put in place (or the dry run's word), a figure
  // of what the pass did, a change the person may not have meant, or a note
  // on why something is as it is.
  enum class Kind : uint8_t { kDone, kInfo, kWarning, kNote };

  Text text;
  // The values of the text's placeholders, as the console writes them: the
  // same in every language.
  std::vector<std::string> values;
  Kind kind = Kind::kInfo;
  // The circle the line is about, from 1; 0 for none.
  int32_t circle = 0;
};

struct RunReport {
  std::vector<ReportLine> lines;
};

// The line in the language of `messages`.
std::string RenderLine(const Messages& messages, const ReportLine& line);
// The lines, one a line, without a final line feed.
std::string RenderLines(const Messages& messages, std::span<const ReportLine> lines);

// The figures behind a run's report, for what the page draws (the changed
// stretches on its chart).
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

RunFigures MidspinFigures(const MidspinPass& pass);
RunFigures SpeedFigures(const SpeedPass& pass);

// What the midspin pass did, how it kept the level's speed where the usual
// way would not have, and any floor it still changed.
RunReport MidspinReport(const MidspinPass& pass);

// What the speed pass did, and what it changed beyond its circles.
struct SpeedReportOptions {
  // The circles were options and there were none: the level is unchanged.
  bool no_circle_given = false;
  // --restore-bpm was given, so its hint would be no news.
  bool restore_bpm = false;
};
RunReport SpeedReport(const SpeedPass& pass, const SpeedReportOptions& options);

// The single lines a run tells.
ReportLine CircleAftermathLine(const SpeedTimeline::CircleAftermath& aftermath);
ReportLine NoStartBpmLine();
// The output, the list of changes, the timeline or the times put in place,
// under its full path (its control bytes written out); or, in a dry run,
// that no level was written.
ReportLine WrittenLine(Text text, std::string_view full_path);
ReportLine DryRunLine();
// The tiles whose time the times leave unknown for events of `kinds` (bit
// i: kOtherTimingEvents[i]).
ReportLine OtherTimingLine(int64_t tiles, uint8_t kinds);

}  // namespace tiletune

#endif  // TILETUNE_APP_RUN_REPORT_H_
