/*
 * Turns the figures of a finished pass into lines of a report, each holding the id of a text and
 * its values already written as strings. The language stays open until RenderLine fills the
 * pattern that Messages gives for that id. MidspinReport and SpeedReport read only from the pass
 * and append lines in the order they are to be read; MidspinFigures and SpeedFigures copy the same
 * numbers out as data. The order of the values matters throughout: the first fills {1}, the second
 * {2}, and so on, in both languages.
 */
#include "app/run_report.h"

#include "platform/number_text.h"

namespace tiletune {

namespace {

using Kind = ReportLine::Kind;

std::string Number(int64_t n) { return std::to_string(n); }

// The defaults suit a plain figure that belongs to no circle. Another kind must be named, and a
// line about one circle passes that circle's number, counted from 1.
ReportLine Line(Text text, std::vector<std::string> values, Kind kind = Kind::kInfo, int32_t circle = 0) {
  return ReportLine{text, std::move(values), kind, circle};
}

// A stretch names one pair of speeds only when every floor it counts has it.
Text SpreadText(SpeedTimeline::Spread spread, Text one, Text ratio, Text varied) {
  switch (spread) {
    case SpeedTimeline::Spread::kOneSpeed:
      return one;
    case SpeedTimeline::Spread::kSameRatio:
      return ratio;
    case SpeedTimeline::Spread::kVaried:
      break;
  }
  // kVaried breaks out to here, so a value outside the three names would also get the wording that
  // claims least.
  return varied;
}

// The three wordings share one list of values: floor, speed before, speed after, count of floors,
// ratio. Only the ratio text has a {5}; the others leave the last value unused, which
// FillPlaceholders allows. A new wording must keep these positions.
ReportLine MidspinAftermathLine(const SpeedTimeline::MidspinAftermath& aftermath) {
  // Both speeds are optional here, unlike a circle's, and an absent one enters the line as 0.
  double before = aftermath.before.value_or(0);
  double after = aftermath.after.value_or(0);
  Text text = SpreadText(aftermath.spread, Text::kMidspinAftermath, Text::kMidspinAftermathRatio,
                         Text::kMidspinAftermathVaried);
  return Line(text, {Number(aftermath.floor), PlainDecimal(before), PlainDecimal(after), Number(aftermath.floors),
                     SpeedRatio(before, after)},
              Kind::kWarning);
}

void Append(RunReport& report, ReportLine line) { report.lines.push_back(std::move(line)); }

}  // namespace

// With the English pattern of kCircleReport, the values 1, 4, 9 and 6 give "Circle 1 (tiles 4 to
// 9): BPM events: 6".
std::string RenderLine(const Messages& messages, const ReportLine& line) {
  return FillPlaceholders(messages[line.text], std::span<const std::string>(line.values));
}

std::string RenderLines(const Messages& messages, std::span<const ReportLine> lines) {
  std::string text;
  for (const ReportLine& line : lines) {
    if (!text.empty()) text += '\n';
    text += RenderLine(messages, line);
  }
  return text;
}

// The fields of the speed pass, and no_start_bpm, keep their defaults.
RunFigures MidspinFigures(const MidspinPass& pass) {
  RunFigures figures;
  figures.midspin = true;
  figures.midspin_tiles = static_cast<int64_t>(pass.midspin_floors().size());
  figures.moved_events = pass.moved_events();
  figures.inserted_pairs = pass.inserted_pairs();
  figures.midspin_aftermath = pass.aftermath();
  figures.kept_speed = pass.kept_speed();
  figures.kept_speed_events = pass.kept_speed_events();
  figures.left_out_speed_ups = pass.left_out_speed_ups();
  figures.usual_midspin_aftermath = pass.usual_aftermath();
  return figures;
}

RunFigures SpeedFigures(const SpeedPass& pass) {
  RunFigures figures;
  figures.circles = pass.circle_reports();
  figures.circles_asked = pass.circles_asked();
  figures.events_written = pass.events_written();
  figures.floors_with_earlier_bpm = pass.floors_with_earlier_bpm();
  figures.restore_events = pass.restore_events();
  figures.unrestored_circles = pass.unrestored_circles();
  figures.too_slow_to_restore = pass.too_slow_to_restore();
  figures.circle_aftermaths = pass.circle_aftermaths();
  figures.overlaps = pass.overlaps();
  figures.overlap_count = pass.overlap_count();
  return figures;
}

RunReport MidspinReport(const MidspinPass& pass) {
  RunReport report;
  Append(report, Line(Text::kMidspinSummary, {Number(static_cast<int64_t>(pass.midspin_floors().size())),
                                              Number(pass.moved_events()), Number(pass.inserted_pairs())}));
  if (pass.kept_speed()) {
    // The usual way's outcome may be absent even when the speed was kept; the note then counts 0
    // tiles.
    const std::optional<SpeedTimeline::MidspinAftermath>& usual = pass.usual_aftermath();
    Append(report, Line(Text::kMidspinKeptSpeed, {Number(pass.kept_speed_events()), Number(pass.left_out_speed_ups()),
                                                  Number(usual ? usual->floors : 0)},
                        Kind::kNote));
  }
  if (pass.aftermath()) Append(report, MidspinAftermathLine(*pass.aftermath()));
  return report;
}

// The order of the Append calls is the order of the report: circles, totals, notes on empty
// circles, restores, overlaps, then what changed after the circles.
RunReport SpeedReport(const SpeedPass& pass, const SpeedReportOptions& options) {
  RunReport report;
  const std::vector<SpeedPass::CircleReport>& circles = pass.circle_reports();
  int32_t number = 0;
  for (const SpeedPass::CircleReport& circle : circles) {
    ++number;
    Append(report, Line(Text::kCircleReport, {Number(number), Number(circle.circle.start_tile),
                                              Number(circle.circle.end_tile), Number(circle.events)},
                        Kind::kInfo, number));
  }
  auto listed = static_cast<int64_t>(circles.size());
  // The pass may hold reports for fewer circles than were asked for. With 120 asked and 100 held,
  // this line says 20 more.
  if (pass.circles_asked() > listed) Append(report, Line(Text::kMoreCircles, {Number(pass.circles_asked() - listed)}));
  // Every event written counts, those that end a circle at the level's own
  // BPM too.
  Append(report, Line(Text::kSpeedSummary,
                      {Number(pass.circles_asked()), Number(pass.events_written() + pass.restore_events())}));
  if (pass.floors_with_earlier_bpm() > 0) {
    Append(report, Line(Text::kEarlierBpm, {Number(pass.floors_with_earlier_bpm())}, Kind::kWarning));
  }
  // A pass that changed nothing says why, though it succeeded: no circle
  // was given, or a circle's floors run backwards.
  if (options.no_circle_given) Append(report, Line(Text::kNoCircleGiven, {}, Kind::kNote));
  // Starts the count again so that a circle has the same number here as in its line above.
  number = 0;
  for (const SpeedPass::CircleReport& circle : circles) {
    ++number;
    // A circle of one tile, as 5 to 5, is not empty; 5 to 3 is.
    if (circle.circle.end_tile >= circle.circle.start_tile) continue;
    Append(report, Line(Text::kEmptyCircle,
                        {Number(number), Number(circle.circle.start_tile), Number(circle.circle.end_tile)},
                        Kind::kNote, number));
  }
  if (pass.restore_events() > 0) Append(report, Line(Text::kRestoreSummary, {Number(pass.restore_events())}));
  if (pass.unrestored_circles() > 0) {
    Append(report, Line(Text::kUnrestored, {Number(pass.unrestored_circles())}, Kind::kWarning));
  }
  if (pass.too_slow_to_restore() > 0) {
    Append(report, Line(Text::kTooSlowToRestore, {Number(pass.too_slow_to_restore())}, Kind::kWarning));
  }
  // The later circle's events are the ones that stand on the shared floors.
  const std::vector<SpeedPass::CircleOverlap>& overlaps = pass.overlaps();
  for (const SpeedPass::CircleOverlap& overlap : overlaps) {
    Append(report, Line(Text::kCirclesOverlap, {Number(overlap.earlier), Number(overlap.later),
                                                Number(overlap.first_floor), Number(overlap.last_floor)},
                        Kind::kWarning, overlap.later));
  }
  auto overlaps_listed = static_cast<int64_t>(overlaps.size());
  if (pass.overlap_count() > overlaps_listed) {
    Append(report, Line(Text::kMoreOverlaps, {Number(pass.overlap_count() - overlaps_listed)}, Kind::kWarning));
  }
  // At a terminal the person was told what the circles change before the
  // question about it, and has answered it.
  if (pass.restore_asked()) return report;
  // The hint to restore the BPM follows only when some circle did change the speed after it and
  // the option was not already given.
  const std::vector<SpeedTimeline::CircleAftermath>& aftermaths = pass.circle_aftermaths();
  for (const auto& aftermath : aftermaths) Append(report, CircleAftermathLine(aftermath));
  if (!aftermaths.empty() && !options.restore_bpm) Append(report, Line(Text::kRestoreHint, {}, Kind::kNote));
  return report;
}

// The same scheme as MidspinAftermathLine with the circle put first, so each later value moves up
// by one and the ratio is {6}.
ReportLine CircleAftermathLine(const SpeedTimeline::CircleAftermath& aftermath) {
  Text text = SpreadText(aftermath.spread, Text::kCircleAftermath, Text::kCircleAftermathRatio,
                         Text::kCircleAftermathVaried);
  return Line(text, {Number(aftermath.circle), Number(aftermath.floor), PlainDecimal(aftermath.before),
                     PlainDecimal(aftermath.after), Number(aftermath.floors),
                     SpeedRatio(aftermath.before, aftermath.after)},
              Kind::kWarning, aftermath.circle);
}

ReportLine NoStartBpmLine() { return Line(Text::kNoStartBpm, {}, Kind::kWarning); }

ReportLine WrittenLine(Text text, std::string_view full_path) {
  return Line(text, {WithVisibleControls(full_path)}, Kind::kDone);
}

ReportLine OtherTimingLine(int64_t tiles, uint8_t kinds) {
  std::string types;
  for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
    // The shift binds tighter than the &, so this reads bit i. For kinds = 5, bits 0 and 2 are
    // set, and the first and third names are joined as "first, third".
    if ((kinds >> i & 1) == 0) continue;
    if (!types.empty()) types += ", ";
    types += kOtherTimingEvents[i];
  }
  return Line(Text::kOtherTimingTiles, {Number(tiles), types}, Kind::kNote);
}

ReportLine DryRunLine() { return Line(Text::kDryRun, {}, Kind::kDone); }

}  // namespace tiletune
