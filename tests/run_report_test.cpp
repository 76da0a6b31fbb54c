// The report a run builds once for the console and the page, the answers
// the page hands the dialogue, and the smallest BPM of a circle known
// before the run.
#include "app/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/answers.h"
#include "app/tool_run.h"
#include "base/run_error.h"
#include "passes/speed/circle_bpm_limits.h"
#include "pass_cases.h"
#include "real_levels.h"
#include "string_streams.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::FakeConsole;
using testing::MemoryFileSystem;
using Kind = ReportLine::Kind;

struct ReportRun {
  int status;
  std::string out;
  std::string err;
  RunReport report;
};

ReportRun RunReporting(const std::string& level, RunOptions options, const std::string& answers = "") {
  MemoryFileSystem fs;
  fs.files["level.adofai"] = level;
  FakeConsole console;
  std::istringstream in(answers);
  RunReport report;
  options.level_name = "level.adofai";
  options.report = &report;
  int status = RunTool(console, in, fs, options);
  return {status, console.out, console.err, std::move(report)};
}

RunOptions Speed(std::vector<Circle> circles) {
  RunOptions options;
  options.pass = RunOptions::Pass::kSpeed;
  options.circles = std::move(circles);
  return options;
}

// Circles 1-4 and 3-6 share floors and leave the level faster after them;
// circle 3 runs backwards.
const std::string kLevel = testing::MakeLevel("RRURRURRURRR", {});
const std::vector<Circle> kCircles = {{1, 4, 150}, {3, 6, 150}, {5, 2, 150}};

// Whatever the run, what the console tells after the path's facts is the
// report's lines, rendered and joined, in either language.
TEST(RunReportTest, TheConsoleTellsTheReportsLines) {
  using testing::CameraLine;
  struct Case {
    const char* name;
    std::string level;
    RunOptions options;
    std::string answers;
  };
  RunOptions midspin;
  midspin.pass = RunOptions::Pass::kMidspin;
  RunOptions dry = Speed(kCircles);
  dry.dry_run = true;
  RunOptions files = Speed(kCircles);
  files.changes_path = "changes.csv";
  files.timeline_path = "timeline.csv";
  RunOptions times = Speed(kCircles);
  times.times_path = "times.csv";
  const std::string held = testing::MakeLevel("RRURRURRURRR", {"\t\t{ \"floor\": 2, \"eventType\": \"Hold\" },"});
  RunOptions restore = Speed(kCircles);
  restore.restore_bpm = true;
  std::string no_bpm = kLevel;
  no_bpm.replace(no_bpm.find("\"bpm\": 100"), 10, "\"x\": 100");
  const std::vector<Case> cases = {
      {"midspin", testing::MakeLevel("RR!R!R", {CameraLine("2"), CameraLine("4")}), midspin, ""},
      {"circles", kLevel, Speed(kCircles), ""},
      {"dry run", kLevel, dry, ""},
      {"with the list of changes and the timeline", kLevel, files, ""},
      {"restored", kLevel, restore, ""},
      {"with the times, and a tile they cannot time", held, times, ""},
      {"no circle given", kLevel, Speed({}), ""},
      {"no BPM in the settings", no_bpm, Speed({{1, 4, 150}}), ""},
      {"answers piped", kLevel, RunOptions(), "2\n3\n1\n4\n150\n3\n6\n150\n5\n2\n150\n"},
      {"midspin answered, then the restore option", testing::MakeLevel("RR!R", {}),
       [] {
         RunOptions options;
         options.restore_bpm = true;
         return options;
       }(),
       "1\n"},
  };
  for (const Case& c : cases) {
    for (Language language : {Language::kKorean, Language::kEnglish}) {
      RunOptions options = c.options;
      options.language = language;
      ReportRun run = RunReporting(c.level, options, c.answers);
      ASSERT_EQ(run.status, 0) << c.name << run.err;
      ASSERT_FALSE(run.report.lines.empty()) << c.name;
      if (c.options.times_path) {
        auto other = std::find_if(run.report.lines.begin(), run.report.lines.end(),
                                  [](const ReportLine& line) { return line.text == Text::kOtherTimingTiles; });
        EXPECT_NE(other, run.report.lines.end()) << c.name << ": the held tile untold";
      }
      std::string told = RenderLines(Messages(language), run.report.lines) + "\n";
      ASSERT_GE(run.err.size(), told.size()) << c.name;
      EXPECT_EQ(run.err.substr(run.err.size() - told.size()), told) << c.name;
      // Before it, the path's facts, and for the midspin pass asked for
      // with --restore-bpm, why that option does nothing.
      std::string before = run.err.substr(0, run.err.size() - told.size());
      size_t lines = static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
      EXPECT_EQ(lines, c.options.restore_bpm && c.answers == "1\n" ? 2u : 1u) << c.name << ": " << before;
    }
  }
}

// A failed run reports nothing: the page shows the tool's error instead.
TEST(RunReportTest, AFailedRunReportsNothing) {
  ReportRun run = RunReporting(kLevel, Speed({{1, 40, 150}}));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.report.lines.empty());
}

// Each line knows what it is and which circle it is about, for the page.
TEST(RunReportTest, LinesCarryTheirKindAndCircle) {
  ReportRun run = RunReporting(kLevel, Speed(kCircles));
  ASSERT_EQ(run.status, 0) << run.err;
  struct Told {
    Text text;
    Kind kind;
    int32_t circle;
    bool operator==(const Told&) const = default;
  };
  std::vector<Told> told;
  for (const ReportLine& line : run.report.lines) told.push_back({line.text, line.kind, line.circle});
  const std::vector<Told> expected = {
      {Text::kWritten, Kind::kDone, 0},           {Text::kCircleReport, Kind::kInfo, 1},
      {Text::kCircleReport, Kind::kInfo, 2},      {Text::kCircleReport, Kind::kInfo, 3},
      {Text::kSpeedSummary, Kind::kInfo, 0},      {Text::kEmptyCircle, Kind::kNote, 3},
      {Text::kCirclesOverlap, Kind::kWarning, 2}, {Text::kCircleAftermath, Kind::kWarning, 2},
      {Text::kRestoreHint, Kind::kNote, 0},
  };
  EXPECT_EQ(told, expected) << run.err;
  // Values are the console's, whatever the language: the circle's floors.
  EXPECT_EQ(run.report.lines[5].values, (std::vector<std::string>{"3", "5", "2"}));
}

// The page hands the dialogue its answers in the order it asks for them:
// the run they make is the one the same circles make as options, and the
// questions the dialogue asked are the page's, in the order it names them.
TEST(RunReportTest, ScriptedAnswersAnswerTheDialoguesQuestionsInOrder) {
  const std::vector<CircleAnswers> typed = {{" 1 ", "4", "150"}, {"3", "6\t", "90.5"}};
  EXPECT_EQ(ScriptedAnswers(false, typed), "2\n2\n1\n4\n150\n3\n6\n90.5\n");
  EXPECT_EQ(ScriptedAnswers(true, typed), "1\n");
  EXPECT_EQ(ScriptedAnswers(false, {}), "2\n0\n");

  ReportRun scripted = RunReporting(kLevel, RunOptions(), ScriptedAnswers(false, typed));
  ReportRun given = RunReporting(kLevel, Speed({{1, 4, 150}, {3, 6, 90.5}}));
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  EXPECT_EQ(scripted.err, given.err);
  const Messages messages;
  std::string asked;
  for (int32_t number : {1, 2}) {
    for (CircleQuestion question : kCircleQuestions) asked += CircleQuestionText(messages, question, number) + " : ";
  }
  EXPECT_NE(scripted.out.find(asked), std::string::npos) << scripted.out;
}

// An angle list whose tiles turn almost all the way back: their travel is
// a few ten-thousandths of a degree, so a circle over them takes a BPM
// near 1 at least, where most take a millionth. A reversal and an odd run of midspins change the travel after
// them.
std::string TightLevel() {
  return "{\n\t\"angleData\": [0, 179.9999, 0, 179.9999, 999, 90, 0, 180, 0, 90],\n"
         "\t\"settings\": { \"bpm\": 100 },\n\t\"actions\":\n\t[\n" +
         testing::TwirlLine(6) + "\n\t]\n}\n";
}

CircleBpmLimits ReadLimits(const std::string& level) {
  CircleBpmLimits limits;
  testing::StringSource source(level, SIZE_MAX, /*can_rewind=*/true);
  ReadCircleBpmLimits(source, limits);
  return limits;
}

// Below the smallest BPM the limits tell for a circle the pass refuses the
// circle, naming that BPM, and at it the pass takes it: the limits are the
// pass's own, for every circle after the ones before it.
void ExpectLimitsOfThePass(const std::string& level, const std::vector<Circle>& circles, const char* name) {
  std::vector<double> smallest = ReadLimits(level).SmallestBpms(circles);
  ASSERT_EQ(smallest.size(), circles.size()) << name;
  const Messages messages;
  for (size_t k = 0; k < circles.size(); ++k) {
    if (!(smallest[k] > 0) || !std::isfinite(smallest[k])) continue;
    std::vector<Circle> asked = circles;
    for (size_t j = 0; j < asked.size(); ++j) asked[j].bpm = std::max(smallest[j], 1000.0);
    asked[k].bpm = smallest[k];
    ReportRun taken = RunReporting(level, Speed(asked));
    EXPECT_EQ(taken.status, 0) << name << ", circle " << k + 1 << ": " << taken.err;
    asked[k].bpm = std::nextafter(smallest[k], 0.0);
    ReportRun refused = RunReporting(level, Speed(asked));
    EXPECT_EQ(refused.status, 1) << name << ", circle " << k + 1;
    std::string refusal = BpmBelowSmallest(messages, static_cast<int32_t>(k + 1), smallest[k]);
    EXPECT_NE(refused.err.find(refusal), std::string::npos) << name << ", circle " << k + 1 << ": " << refused.err;
  }
}

TEST(CircleBpmLimitsTest, EachCircleTakesWhatThePassTakes) {
  const std::vector<Circle> circles = {{1, 3, 0}, {2, 8, 0}, {6, 2, 0}, {1, 9, 0}, {4, 4, 0}};
  ExpectLimitsOfThePass(TightLevel(), circles, "angles");
  std::vector<double> smallest = ReadLimits(TightLevel()).SmallestBpms(circles);
  EXPECT_GT(smallest[0], 0.5);
  EXPECT_EQ(smallest[2], 0) << "a circle of no tile takes any BPM";
  ExpectLimitsOfThePass(testing::MakeLevel("RRURR!R!RLLUR", {testing::TwirlLine(4)}), {{1, 5, 0}, {3, 11, 0}},
                        "letters");
}

TEST(CircleBpmLimitsTest, RealLevels) {
  const std::filesystem::path level = testing::RealLevelsFolder() / "letters-classic.adofai";
  if (!std::filesystem::exists(level)) GTEST_SKIP() << "no " << level;
  ExpectLimitsOfThePass(testing::ReadLevelFile(level), {{41, 52, 0}, {1, 40, 0}, {100, 160, 0}}, "letters-classic");
}

// The page refuses a circle's BPM as a terminal refuses it, in this order.
TEST(CircleBpmLimitsTest, ABpmIsRefusedAsTheDialogueRefusesIt) {
  const Messages messages(Language::kEnglish);
  struct Case {
    const char* token;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"x", std::string(messages[Text::kNotANumber])},
      {"0", std::string(messages[Text::kBpmAboveZero])},
      {"1e2", messages.BpmWithExponent("100")},
      {"1.7", BpmBelowSmallest(messages, 2, 1.8)},
      {"1.8", ""},
      {"150", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RefuseCircleBpm(messages, 2, c.token, 1.8), c.refusal) << c.token;
  std::string huge = "1" + std::string(400, '0');
  EXPECT_EQ(RefuseCircleBpm(messages, 2, huge, 1.8), RefuseBpm(messages, *ParseBpm(huge)));
  EXPECT_EQ(RefuseCircleBpm(messages, 1, "5", std::numeric_limits<double>::infinity()),
            BpmBelowSmallest(messages, 1, std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace tiletune
