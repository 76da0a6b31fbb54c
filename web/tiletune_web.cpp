// The page's entry into the core, as main.cpp is the console's: the page
// hands over a level's bytes and the answers it collected, and gets back
// what a run of the console tool would have shown and written, with every
// change the pass made as data. The console and the files live in memory;
// the run itself is RunTool, the very run of the command-line tool. The
// page calls this from a Web Worker, so nothing here has to be quick to
// keep the page responsive, only compact: a level may hold millions of
// tiles and a run millions of changes.
//
// Exported to JavaScript (embind); `language` is the page's, "ko" or "en",
// for the tool's words:
//   new Level(name)                   an empty level of that file name
//   level.append(bytes)               the next piece of the file (Uint8Array)
//   level.facts(language)             {bytes, tiles, midspins, lastCircleFloor, told, error}
//   level.layout()                    {x, y: Float32Array, midspin: Uint8Array, bounds},
//                                     floors 0 to tiles
//   level.check(progress, language)   the tool's refusal of the whole file, or ""; it reads
//                                     the level for smallestBpms too
//   level.smallestBpms(circles)       for each [start, end] of circles, in order, the smallest
//                                     BPM the speed pass takes for it (Float64Array; 0: any,
//                                     Infinity: none); empty before check
//   level.run(answers, dryRun, progress, language, restoreBpm)
//       {status, out, err, outputName, output: [Uint8Array] or null, changes, report, figures,
//        timeline}
//       report: [{text, values, kind: "done", "info", "warning" or "note", circle, option}],
//               what the run told, a line each, as reportLine renders it; option names the
//               command-line option a line suggests ("restore-bpm"), "" for none; [] when
//               the run failed
//       changes: {count, kind, floor, newFloor, circle, restore, type, types, values, valueEnd,
//                 number}, a typed array a field
//       figures: {midspin, midspinTiles, movedEvents, insertedPairs, circles: [{start, end,
//                 bpm, events}], circlesAsked, eventsWritten, floorsWithEarlierBpm,
//                 restoreEvents, unrestoredCircles, tooSlowToRestore, aftermaths: [{circle,
//                 floor, before, after, floors, spread, ratio}], overlaps: [{earlier, later,
//                 first, last}], overlapCount, keptSpeed, keptSpeedEvents, leftOutSpeedUps,
//                 usualChangedFloors, midspinAftermath: {floor, before, after, floors,
//                 spread, ratio} or null, noStartBpm} or null
//       timeline: {floor: Int32Array, before, after: Float64Array (NaN: unknown)}, the
//                 level's speed where it changes, from floor 0; null when the run failed
//       times: the time of every tile (see TimesColumns below); null when the run failed
//   level.timelineCsv()               the last run's timeline as --timeline writes it
//   level.timesCsv()                  the last run's times as --times writes them (Uint8Array)
//   level.changesCsv()                the last run's changes as --changes writes them (Uint8Array)
//   checkAnswer(question, text, lastCircleFloor, language)
//                                     the tool's message refusing the answer, or ""
//   checkCircleBpm(text, number, smallest, language)
//                                     the refusal of circle number's BPM as the dialogue
//                                     gives it at a terminal, smallest from smallestBpms
//   circleQuestions()                 the questions of a circle in the order the tool asks
//                                     them: "start", "end", "bpm"
//   circleQuestion(question, number, language)
//                                     the question as the tool asks it, without " : "
//   scriptedAnswers(pass, circles)    the answers for run, one a line, in the tool's order;
//                                     pass "1" or "2", circles [{start, end, bpm}] as typed
//   reportLine(line, language)        a line of a run's report in the tool's words
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/answers.h"
#include "app/changes_csv.h"
#include "app/messages.h"
#include "app/run_report.h"
#include "app/timeline_csv.h"
#include "app/times_csv.h"
#include "app/tool_run.h"
#include "base/run_error.h"
#include "io/byte_stream.h"
#include "io/line_writer.h"
#include "io/string_sink.h"
#include "level/level_copy.h"
#include "level/level_end.h"
#include "level/level_error.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "passes/level_change.h"
#include "passes/speed/circle_bpm_limits.h"
#include "passes/speed/step_headings.h"
#include "passes/speed/tile_path.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory_console.h"
#include "platform/memory_file_system.h"

namespace tiletune {

namespace {

using emscripten::val;

// A copy the page owns: a view into the module's memory dies with the next
// allocation that grows it.
template <typename T>
val TypedArray(const char* type, const T* data, size_t size) {
  return val::global(type).new_(emscripten::typed_memory_view(size, data));
}

val Bytes(std::string_view bytes) {
  return TypedArray("Uint8Array", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Reads the level's bytes from the page's memory, telling the page how far
// it got.
MemorySource::Options TellingProgress(val progress) {
  MemorySource::Options options;
  if (!progress.isUndefined()) {
    options.progress = [progress = std::move(progress)](uint64_t read) { progress(static_cast<double>(read)); };
  }
  return options;
}

// The output of a run, handed to the page in pieces of a few megabytes as
// it is written, so that the module never holds a second copy of a large
// level. The pieces become the download only once the run has committed.
class OutputPieces {
 public:
  void Append(const char* data, size_t size) {
    buffer_.append(data, size);
    if (buffer_.size() >= kPieceSize) Pass();
  }
  void Pass() {
    if (buffer_.empty()) return;
    pieces_.call<void>("push", Bytes(buffer_));
    buffer_.clear();
  }
  val Take() {
    Pass();
    val pieces = pieces_;
    pieces_ = val::array();
    return pieces;
  }

 private:
  static constexpr size_t kPieceSize = size_t{4} << 20;

  std::string buffer_;
  val pieces_ = val::array();
};

// The one output a run may write, which becomes the download: it can never
// be the level's own file. Each pending output holds its own pieces, and
// only the one committed becomes the download, so the download only ever
// holds a copy that succeeded.
class Download final : public MemoryFileSystem::Outputs {
 public:
  // A dry run keeps no bytes.
  explicit Download(bool keep) : keep_(keep) {}

  std::unique_ptr<Bytes> Start(const std::string&) override { return std::make_unique<Pieces>(keep_); }
  void Commit(const std::string& name, std::unique_ptr<Bytes> bytes) override {
    name_ = name;
    pieces_ = std::move(static_cast<Pieces&>(*bytes).pieces);
    committed_ = true;
  }

  bool committed() const { return committed_; }
  const std::string& name() const { return name_; }
  val Take() { return pieces_.Take(); }

 private:
  struct Pieces final : Bytes {
    explicit Pieces(bool keep) : keep(keep) {}
    void Append(const char* data, size_t size) override {
      if (keep) pieces.Append(data, size);
    }
    bool keep;
    OutputPieces pieces;
  };

  bool keep_;
  std::string name_;
  OutputPieces pieces_;
  bool committed_ = false;
};

// The path as the tool reads it before any question: its summary, and
// every tile for drawing it.
class DrawnPath final : public PathListener {
 public:
  void OnLetterTiles(std::string_view letters) override {
    summary.OnLetterTiles(letters);
    path.AddLetters(letters);
  }
  void OnAngleTiles(std::span<const double> headings) override {
    summary.OnAngleTiles(headings);
    path.AddHeadings(headings);
  }
  Path summary{/*keep_tiles=*/false};
  TilePath path;
};

// Every change of a run, a column per field: a million changes are a few
// typed arrays for the page, not a million objects. Texts (event types and
// values) are kept once each: the types in a table, the values end to end.
class ChangeColumns final : public ChangeListener {
 public:
  void OnChange(const LevelChange& change) override {
    kind_.push_back(change.kind == LevelChange::Kind::kMoved ? 0 : 1);
    floor_.push_back(change.floor);
    new_floor_.push_back(change.new_floor);
    circle_.push_back(change.circle);
    restore_.push_back(change.restore ? 1 : 0);
    type_.push_back(TypeIndex(change.type));
    values_.append(change.value);
    value_end_.push_back(static_cast<uint32_t>(values_.size()));
    // The chart's number; the table shows the text as written.
    number_.push_back(change.value.empty() ? NAN : std::strtod(std::string(change.value).c_str(), nullptr));
  }

  size_t size() const { return kind_.size(); }

  val ToJs() const {
    val types = val::array();
    for (const std::string& name : type_names_) types.call<void>("push", name);
    val changes = val::object();
    changes.set("count", static_cast<double>(size()));
    changes.set("kind", TypedArray("Uint8Array", kind_.data(), kind_.size()));
    changes.set("floor", TypedArray("Int32Array", floor_.data(), floor_.size()));
    changes.set("newFloor", TypedArray("Int32Array", new_floor_.data(), new_floor_.size()));
    changes.set("circle", TypedArray("Int32Array", circle_.data(), circle_.size()));
    changes.set("restore", TypedArray("Uint8Array", restore_.data(), restore_.size()));
    changes.set("type", TypedArray("Uint32Array", type_.data(), type_.size()));
    changes.set("types", types);
    changes.set("values", Bytes(values_));
    changes.set("valueEnd", TypedArray("Uint32Array", value_end_.data(), value_end_.size()));
    changes.set("number", TypedArray("Float64Array", number_.data(), number_.size()));
    return changes;
  }

 private:
  uint32_t TypeIndex(std::string_view type) {
    auto [it, added] = type_index_.try_emplace(std::string(type), static_cast<uint32_t>(type_names_.size()));
    if (added) type_names_.emplace_back(type);
    return it->second;
  }

  std::vector<uint8_t> kind_, restore_;
  std::vector<int32_t> floor_, new_floor_, circle_;
  std::vector<uint32_t> type_;
  std::vector<std::string> type_names_;
  std::unordered_map<std::string, uint32_t> type_index_;
  std::string values_;
  std::vector<uint32_t> value_end_;
  std::vector<double> number_;
};

// Every change as the page shows it and as the console's --changes writes
// it: the CSV comes from the console's own writer, as the run makes it, so
// the saved list is the console's byte for byte whatever its columns are.
class RunChanges final : public ChangeListener {
 public:
  RunChanges() { csv_.emplace(csv_text_); }
  void OnChange(const LevelChange& change) override {
    columns.OnChange(change);
    csv_->OnChange(change);
  }
  std::string TakeCsv() {
    csv_->Flush();
    return csv_text_.Take();
  }

  ChangeColumns columns;

 private:
  StringSink csv_text_;
  std::optional<ChangesCsv> csv_;
};

// A BPM that may be unknown, as a number the page can hold: NaN for unknown.
double BpmNumber(const Bpm& bpm) { return bpm ? *bpm : NAN; }

// The run's speed by floor: every point as columns for the chart, and the
// CSV the console's --timeline writes, both taken while the timeline lives.
class TimelineColumns final : public TimelineListener {
 public:
  void OnTimeline(const SpeedTimeline& timeline) override {
    timeline.ForEachPoint([&](const SpeedTimeline::Point& point) {
      floor_.push_back(point.floor);
      before_.push_back(BpmNumber(point.before));
      after_.push_back(BpmNumber(point.after));
    });
    StringSink sink;
    WriteTimelineCsv(timeline, sink);
    csv_ = sink.Take();
    told_ = true;
  }

  val ToJs() const {
    if (!told_) return val::null();
    val columns = val::object();
    columns.set("floor", TypedArray("Int32Array", floor_.data(), floor_.size()));
    columns.set("before", TypedArray("Float64Array", before_.data(), before_.size()));
    columns.set("after", TypedArray("Float64Array", after_.data(), after_.size()));
    return columns;
  }

  std::string TakeCsv() { return std::move(csv_); }

 private:
  bool told_ = false;
  std::vector<int32_t> floor_;
  std::vector<double> before_, after_;
  std::string csv_;
};

// The time of every tile, before and after the pass, as the console's
// --times computes it, a column per field. The JavaScript object:
//   count         the floors of the path, 1 to count
//   travel, bpmBefore, bpmAfter, msBefore, msAfter, timeBefore, timeAfter
//                 Float64Array of count + 1 entries, indexed by floor (entry 0, the
//                 start tile, is NaN); NaN where unknown. travel in degrees (0 on a
//                 midspin), ms the tile's duration, time the second at which the tile
//                 is reached, from floor 1 at 0
//   mark          Uint8Array, by floor, bits: 1 midspin (no time of its own), 2 a tile
//                 of a pair of the midspin pass (its ms after is unknown, its time after
//                 carries on from its ms before), 4 last tile (no tile after it), 8 BPM
//                 unknown, 16 a "Hold", 32 a "Pause" on it (an event that changes the
//                 tile's time other than a speed event: its ms are unknown, the times
//                 after it leave that time out)
//   markNames     the words of those bits, bit i = 1 << i, as the CSV writes them
//   otherTimingTiles  how many tiles hold a "Hold" or a "Pause" (the start tile too)
//   otherTimingTypes  which of them the level holds, e.g. ["Hold", "Pause"]
//   note          what the console says of those tiles, in the run's language, or ""
// The same times, as the CSV the console writes, come from level.timesCsv().
class TimesColumns final : public TileTimesListener {
 public:
  explicit TimesColumns(Language language) : messages_(language) {}

  void OnTileTimes(const TileTimes& times) override {
    auto n = static_cast<size_t>(times.floor_count()) + 1;
    for (std::vector<double>* column : {&travel_, &bpm_before_, &bpm_after_, &ms_before_, &ms_after_, &time_before_,
                                        &time_after_}) {
      column->assign(n, NAN);
    }
    mark_.assign(n, 0);
    auto number = [](const std::optional<double>& value) { return value ? *value : NAN; };
    times.ForEach([&](const TileTime& time) {
      auto k = static_cast<size_t>(time.floor);
      travel_[k] = number(time.travel);
      bpm_before_[k] = number(time.bpm_before);
      bpm_after_[k] = number(time.bpm_after);
      ms_before_[k] = number(time.ms_before);
      ms_after_[k] = number(time.ms_after);
      time_before_[k] = number(time.reached_before);
      time_after_[k] = number(time.reached_after);
      mark_[k] = time.marks;
    });
    other_timing_tiles_ = times.other_timing_tiles();
    other_timing_kinds_ = times.other_timing_kinds();
    told_ = true;
  }

  // The list --times writes, made from the columns only when it is asked
  // for: a million tiles make 70 MB of it, which most runs never save.
  // Each cell comes back as the very double it was, so the bytes are the
  // console's.
  std::string Csv() const {
    if (!told_) return {};
    StringSink sink;
    TimesCsv csv(sink);
    auto known = [](double value) { return std::isnan(value) ? std::nullopt : std::optional<double>(value); };
    TileTime time;
    for (size_t floor = 1; floor < mark_.size(); ++floor) {
      time.floor = static_cast<int32_t>(floor);
      time.travel = known(travel_[floor]);
      time.bpm_before = known(bpm_before_[floor]);
      time.bpm_after = known(bpm_after_[floor]);
      time.ms_before = known(ms_before_[floor]);
      time.ms_after = known(ms_after_[floor]);
      time.reached_before = known(time_before_[floor]);
      time.reached_after = known(time_after_[floor]);
      time.marks = mark_[floor];
      csv.Add(time);
    }
    csv.Flush();
    return sink.Take();
  }

  val ToJs() const {
    if (!told_) return val::null();
    val js = val::object();
    js.set("count", static_cast<double>(mark_.size() - 1));
    js.set("travel", TypedArray("Float64Array", travel_.data(), travel_.size()));
    js.set("bpmBefore", TypedArray("Float64Array", bpm_before_.data(), bpm_before_.size()));
    js.set("bpmAfter", TypedArray("Float64Array", bpm_after_.data(), bpm_after_.size()));
    js.set("msBefore", TypedArray("Float64Array", ms_before_.data(), ms_before_.size()));
    js.set("msAfter", TypedArray("Float64Array", ms_after_.data(), ms_after_.size()));
    js.set("timeBefore", TypedArray("Float64Array", time_before_.data(), time_before_.size()));
    js.set("timeAfter", TypedArray("Float64Array", time_after_.data(), time_after_.size()));
    js.set("mark", TypedArray("Uint8Array", mark_.data(), mark_.size()));
    val names = val::array();
    for (const char* name : {"midspin", "pair", "last", "bpm_unknown"}) names.call<void>("push", std::string(name));
    for (std::string_view name : kOtherTimingEvents) names.call<void>("push", std::string(name));
    js.set("markNames", names);
    js.set("otherTimingTiles", static_cast<double>(other_timing_tiles_));
    val types = val::array();
    for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
      if (other_timing_kinds_ >> i & 1) types.call<void>("push", std::string(kOtherTimingEvents[i]));
    }
    js.set("otherTimingTypes", types);
    js.set("note", other_timing_tiles_ > 0
                       ? RenderLine(messages_, OtherTimingLine(other_timing_tiles_, other_timing_kinds_))
                       : std::string());
    return js;
  }

 private:
  Messages messages_;
  bool told_ = false;
  std::vector<double> travel_, bpm_before_, bpm_after_, ms_before_, ms_after_, time_before_, time_after_;
  std::vector<uint8_t> mark_;
  int64_t other_timing_tiles_ = 0;
  uint8_t other_timing_kinds_ = 0;
};

// How the speeds of a changed stretch compare, for the page's words.
const char* SpreadName(SpeedTimeline::Spread spread) {
  switch (spread) {
    case SpeedTimeline::Spread::kOneSpeed: return "one";
    case SpeedTimeline::Spread::kSameRatio: return "ratio";
    case SpeedTimeline::Spread::kVaried: return "varied";
  }
  return "varied";
}

val FiguresToJs(const RunFigures& figures) {
  val js = val::object();
  js.set("midspin", figures.midspin);
  js.set("midspinTiles", static_cast<double>(figures.midspin_tiles));
  js.set("movedEvents", static_cast<double>(figures.moved_events));
  js.set("insertedPairs", static_cast<double>(figures.inserted_pairs));
  val circles = val::array();
  for (const SpeedPass::CircleReport& report : figures.circles) {
    val circle = val::object();
    circle.set("start", report.circle.start_tile);
    circle.set("end", report.circle.end_tile);
    circle.set("bpm", report.circle.bpm);
    circle.set("events", static_cast<double>(report.events));
    circles.call<void>("push", circle);
  }
  js.set("circles", circles);
  js.set("circlesAsked", static_cast<double>(figures.circles_asked));
  js.set("eventsWritten", static_cast<double>(figures.events_written));
  js.set("floorsWithEarlierBpm", static_cast<double>(figures.floors_with_earlier_bpm));
  js.set("restoreEvents", static_cast<double>(figures.restore_events));
  js.set("unrestoredCircles", static_cast<double>(figures.unrestored_circles));
  js.set("tooSlowToRestore", static_cast<double>(figures.too_slow_to_restore));
  val aftermaths = val::array();
  for (const SpeedTimeline::CircleAftermath& aftermath : figures.circle_aftermaths) {
    val one = val::object();
    one.set("circle", aftermath.circle);
    one.set("floor", aftermath.floor);
    one.set("before", aftermath.before);
    one.set("after", aftermath.after);
    one.set("floors", static_cast<double>(aftermath.floors));
    one.set("spread", SpreadName(aftermath.spread));
    one.set("ratio", SpeedRatio(aftermath.before, aftermath.after));
    aftermaths.call<void>("push", one);
  }
  js.set("aftermaths", aftermaths);
  val overlaps = val::array();
  for (const SpeedPass::CircleOverlap& overlap : figures.overlaps) {
    val one = val::object();
    one.set("earlier", overlap.earlier);
    one.set("later", overlap.later);
    one.set("first", overlap.first_floor);
    one.set("last", overlap.last_floor);
    overlaps.call<void>("push", one);
  }
  js.set("overlaps", overlaps);
  js.set("overlapCount", static_cast<double>(figures.overlap_count));
  js.set("keptSpeed", figures.kept_speed);
  js.set("keptSpeedEvents", static_cast<double>(figures.kept_speed_events));
  js.set("leftOutSpeedUps", static_cast<double>(figures.left_out_speed_ups));
  js.set("usualChangedFloors",
         static_cast<double>(figures.usual_midspin_aftermath ? figures.usual_midspin_aftermath->floors : 0));
  if (figures.midspin_aftermath) {
    val one = val::object();
    one.set("floor", figures.midspin_aftermath->floor);
    one.set("before", BpmNumber(figures.midspin_aftermath->before));
    one.set("after", BpmNumber(figures.midspin_aftermath->after));
    one.set("floors", static_cast<double>(figures.midspin_aftermath->floors));
    one.set("spread", SpreadName(figures.midspin_aftermath->spread));
    one.set("ratio", SpeedRatio(figures.midspin_aftermath->before.value_or(0), figures.midspin_aftermath->after.value_or(0)));
    js.set("midspinAftermath", one);
  } else {
    js.set("midspinAftermath", val::null());
  }
  js.set("noStartBpm", figures.no_start_bpm);
  return js;
}

// A refusal told when a level is opened, before any run: the sentence the
// console ends it with, that no file was written, would only alarm there,
// as nothing was to be written yet.
std::string AtOpen(std::string refusal) {
  for (std::string_view ending : {std::string_view(" No file was written."),
                                  std::string_view(" 파일을 만들지 않았습니다.")}) {
    if (refusal.size() >= ending.size() && refusal.compare(refusal.size() - ending.size(), ending.size(), ending) == 0) {
      refusal.resize(refusal.size() - ending.size());
      break;
    }
  }
  return refusal;
}

// The page's language, "ko" or "en", for the tool's own words; Korean for
// anything else, as on the console.
Language ToolLanguage(const std::string& language) { return ParseLanguage(language).value_or(Language::kKorean); }

const char* KindName(ReportLine::Kind kind) {
  switch (kind) {
    case ReportLine::Kind::kDone: return "done";
    case ReportLine::Kind::kInfo: return "info";
    case ReportLine::Kind::kWarning: return "warning";
    case ReportLine::Kind::kNote: return "note";
  }
  return "info";
}

val ReportToJs(const RunReport& report) {
  val lines = val::array();
  for (const ReportLine& line : report.lines) {
    val values = val::array();
    for (const std::string& value : line.values) values.call<void>("push", value);
    val one = val::object();
    one.set("text", static_cast<int>(line.text));
    one.set("values", values);
    one.set("kind", KindName(line.kind));
    one.set("circle", line.circle);
    // The page words the console's advice about an option as advice about
    // its own control for it.
    one.set("option", line.text == Text::kRestoreHint ? "restore-bpm" : "");
    lines.call<void>("push", one);
  }
  return lines;
}

// The questions of a circle by the names the page gives its fields.
const char* QuestionName(CircleQuestion question) {
  switch (question) {
    case CircleQuestion::kCount: return "count";
    case CircleQuestion::kStart: return "start";
    case CircleQuestion::kEnd: return "end";
    case CircleQuestion::kBpm: return "bpm";
  }
  return "bpm";
}

CircleQuestion ParseQuestion(const std::string& name) {
  for (CircleQuestion question :
       {CircleQuestion::kCount, CircleQuestion::kStart, CircleQuestion::kEnd, CircleQuestion::kBpm}) {
    if (name == QuestionName(question)) return question;
  }
  return CircleQuestion::kBpm;
}

}  // namespace

class WebLevel {
 public:
  explicit WebLevel(std::string name) : name_(std::move(name)) {}

  // The file arrives in pieces, so the page can tell how far it got.
  void Reserve(double size) { bytes_.reserve(static_cast<size_t>(size)); }
  void Append(const std::string& piece) { bytes_.append(piece); }

  // What the tool tells before its first question: the path's tiles, or
  // why the file is not a level it can work on. Reads only up to the end
  // of the path.
  val Facts(const std::string& language) {
    const Messages messages(ToolLanguage(language));
    MemorySource source(bytes_);
    DrawnPath tiles;
    std::string error;
    try {
      ReadLevelPath(source, tiles);
      if (tiles.summary.tile_count() == 0) throw LevelError(LevelProblem::kNoTiles, "", 0);
    } catch (const LevelError& problem) {
      error = messages.LevelProblem(problem);
    }
    path_ = std::move(tiles.path);
    const Path& summary = tiles.summary;
    val facts = val::object();
    facts.set("bytes", static_cast<double>(bytes_.size()));
    facts.set("tiles", static_cast<double>(summary.tile_count()));
    facts.set("midspins", static_cast<double>(summary.midspin_count()));
    facts.set("lastCircleFloor", summary.last_circle_floor());
    facts.set("told", error.empty() ? messages.PathFacts(summary.tile_count(), summary.midspin_count(),
                                                         summary.last_circle_floor()) : "");
    facts.set("error", AtOpen(error));
    return facts;
  }

  // Where each floor lies, a tile's length apart, from floor 0 at the
  // origin along the headings the speed pass sees; y grows upwards. A
  // midspin tile lies where the tile before it does.
  val Layout() const {
    std::vector<double> headings = LaidHeadings(path_);
    size_t n = headings.size();
    std::vector<float> x(n + 1), y(n + 1);
    std::vector<uint8_t> midspin(n + 1);
    double px = 0, py = 0;
    float low_x = 0, high_x = 0, low_y = 0, high_y = 0;
    for (size_t k = 0; k < n; ++k) {
      if (headings[k] == kMidspinHeading) {
        midspin[k + 1] = 1;
      } else {
        double radians = headings[k] * (M_PI / 180);
        px += std::cos(radians);
        py += std::sin(radians);
      }
      x[k + 1] = static_cast<float>(px);
      y[k + 1] = static_cast<float>(py);
      low_x = std::min(low_x, x[k + 1]);
      high_x = std::max(high_x, x[k + 1]);
      low_y = std::min(low_y, y[k + 1]);
      high_y = std::max(high_y, y[k + 1]);
    }
    val layout = val::object();
    layout.set("x", TypedArray("Float32Array", x.data(), x.size()));
    layout.set("y", TypedArray("Float32Array", y.data(), y.size()));
    layout.set("midspin", TypedArray("Uint8Array", midspin.data(), midspin.size()));
    val bounds = val::object();
    bounds.set("minX", low_x);
    bounds.set("maxX", high_x);
    bounds.set("minY", low_y);
    bounds.set("maxY", high_y);
    layout.set("bounds", bounds);
    return layout;
  }

  // Reads the whole level as a run would, without a pass and without
  // output, so a level cut short or otherwise refused is refused before
  // anyone chooses circles for it.
  std::string Check(val progress, const std::string& language) {
    const Messages messages(ToolLanguage(language));
    MemorySource source(bytes_, TellingProgress(std::move(progress)));
    limits_.reset();
    try {
      auto limits = std::make_unique<CircleBpmLimits>();
      std::string refusal = messages.LevelRefusal(ReadCircleBpmLimits(source, *limits));
      if (refusal.empty()) limits_ = std::move(limits);
      return AtOpen(refusal);
    } catch (const LevelError& problem) {
      return AtOpen(messages.LevelProblem(problem));
    } catch (const std::exception& error) {
      return AtOpen(error.what());
    }
  }

  // Runs the tool on the level with `answers`, one a line, as a script
  // would pipe them. A dry run keeps no output.
  val Run(const std::string& answers, bool dry_run, val progress, const std::string& language, bool restore_bpm) {
    MemoryConsole console;
    // The download has no folder: its name is all there is to tell.
    MemoryFileSystem files(/*folder=*/"");
    files.Lend(name_, bytes_);
    files.progress = TellingProgress(std::move(progress)).progress;
    Download download(!dry_run);
    files.outputs = &download;
    std::istringstream answer_stream(answers);
    RunChanges changes;
    RunOptions options;
    options.level_name = name_;
    options.dry_run = dry_run;
    options.changes = &changes;
    options.language = ToolLanguage(language);
    options.restore_bpm = restore_bpm;
    RunFigures figures;
    options.figures = &figures;
    RunReport report;
    options.report = &report;
    TimelineColumns timeline;
    options.timeline = &timeline;
    times_ = TimesColumns(options.language);
    options.times = &times_;
    int status = RunTool(console, answer_stream, files, options);
    val result = val::object();
    result.set("status", status);
    result.set("out", console.out);
    result.set("err", console.err);
    result.set("outputName", download.name());
    bool written = status == 0 && download.committed() && !dry_run;
    result.set("output", written ? download.Take() : val::null());
    result.set("changes", changes.columns.ToJs());
    result.set("report", ReportToJs(report));
    result.set("figures", status == 0 ? FiguresToJs(figures) : val::null());
    result.set("timeline", timeline.ToJs());
    result.set("times", times_.ToJs());
    timeline_csv_ = timeline.TakeCsv();
    changes_csv_ = changes.TakeCsv();
    return result;
  }

  // The page's circles are checked before the run, as a terminal checks
  // each BPM as it is typed.
  val SmallestBpms(val circles) const {
    std::vector<Circle> asked;
    const auto length = circles["length"].as<size_t>();
    for (size_t k = 0; k < length; ++k) {
      val range = circles[k];
      asked.push_back(Circle{range[0].as<int32_t>(), range[1].as<int32_t>(), 0});
    }
    std::vector<double> smallest = limits_ ? limits_->SmallestBpms(asked) : std::vector<double>();
    return TypedArray("Float64Array", smallest.data(), smallest.size());
  }

  val ChangesCsv() const { return Bytes(changes_csv_); }
  val TimelineCsv() const { return Bytes(timeline_csv_); }
  val TimesCsv() const { return Bytes(times_.Csv()); }

 private:
  std::string name_;
  std::string bytes_;
  TilePath path_;
  std::unique_ptr<CircleBpmLimits> limits_;  // once the whole level was read
  std::string changes_csv_;
  std::string timeline_csv_;
  TimesColumns times_{Language::kKorean};  // the last run's
};

// The tool's refusal of one answer, or "" when it takes it: the dialogue's
// own check of that question. `question` is "count", "start", "end" or "bpm".
std::string CheckAnswer(const std::string& question, const std::string& text, int32_t last_circle_floor,
                        const std::string& language) {
  return RefuseCircleAnswer(Messages(ToolLanguage(language)), ParseQuestion(question), text, last_circle_floor);
}

std::string CheckCircleBpm(const std::string& text, int32_t number, double smallest, const std::string& language) {
  return RefuseCircleBpm(Messages(ToolLanguage(language)), number, text, smallest);
}

val CircleQuestions() {
  val names = val::array();
  for (CircleQuestion question : kCircleQuestions) names.call<void>("push", std::string(QuestionName(question)));
  return names;
}

std::string CircleQuestionOf(const std::string& question, int32_t number, const std::string& language) {
  return CircleQuestionText(Messages(ToolLanguage(language)), ParseQuestion(question), number);
}

std::string ScriptedAnswersOf(const std::string& pass, val circles) {
  std::vector<CircleAnswers> answers;
  const auto length = circles["length"].as<size_t>();
  for (size_t k = 0; k < length; ++k) {
    val circle = circles[k];
    answers.push_back({circle["start"].as<std::string>(), circle["end"].as<std::string>(),
                       circle["bpm"].as<std::string>()});
  }
  return ScriptedAnswers(pass == "1", answers);
}

std::string ReportLineOf(val line, const std::string& language) {
  int text = line["text"].as<int>();
  if (text < 0 || text >= static_cast<int>(Text::kCount)) return "";
  ReportLine told{static_cast<Text>(text),
                  emscripten::vecFromJSArray<std::string>(line["values"])};
  return RenderLine(Messages(ToolLanguage(language)), told);
}

EMSCRIPTEN_BINDINGS(tiletune) {
  emscripten::class_<WebLevel>("Level")
      .constructor<std::string>()
      .function("reserve", &WebLevel::Reserve)
      .function("append", &WebLevel::Append)
      .function("facts", &WebLevel::Facts)
      .function("layout", &WebLevel::Layout)
      .function("check", &WebLevel::Check)
      .function("run", &WebLevel::Run)
      .function("smallestBpms", &WebLevel::SmallestBpms)
      .function("changesCsv", &WebLevel::ChangesCsv)
      .function("timelineCsv", &WebLevel::TimelineCsv)
      .function("timesCsv", &WebLevel::TimesCsv);
  emscripten::function("checkAnswer", &CheckAnswer);
  emscripten::function("checkCircleBpm", &CheckCircleBpm);
  emscripten::function("circleQuestions", &CircleQuestions);
  emscripten::function("circleQuestion", &CircleQuestionOf);
  emscripten::function("scriptedAnswers", &ScriptedAnswersOf);
  emscripten::function("reportLine", &ReportLineOf);
}

}  // namespace tiletune
