// The time of every tile, on small levels worked out by hand, through the
// whole run that writes it (--times): a circle's tiles at its beat, a
// reversal, midspin runs, an unknown BPM, the midspin pass's pairs, holds
// and pauses; and the list itself, its file-name checks and its commit
// with the level.
#include "passes/tile_times.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "real_levels.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::FakeConsole;
using testing::MemoryFileSystem;

constexpr char kLevel[] = "level.adofai";
constexpr char kTimes[] = "times.csv";
constexpr char kHeader[] = "floor,travel,bpm_before,bpm_after,ms_before,ms_after,time_before,time_after,mark";

// The row of one floor, by column name.
struct Row {
  std::string floor, travel, bpm_before, bpm_after, ms_before, ms_after, time_before, time_after, mark;
};

std::vector<Row> ParseRows(const std::string& csv) {
  std::vector<Row> rows;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    cells.resize(9);
    rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7], cells[8]});
  }
  return rows;
}

struct Outcome {
  int status;
  std::string err;
  std::string csv;
  std::vector<Row> rows;
  MemoryFileSystem fs;
};

Outcome RunTimes(const std::string& level, RunOptions options) {
  Outcome outcome;
  outcome.fs.files[kLevel] = level;
  FakeConsole console;
  std::istringstream answers;
  options.level_name = kLevel;
  if (!options.times_path) options.times_path = kTimes;
  options.language = Language::kEnglish;
  outcome.status = RunTool(console, answers, outcome.fs, options);
  outcome.err = console.err;
  outcome.csv = outcome.fs.files.count(*options.times_path) ? outcome.fs.files[*options.times_path] : "";
  outcome.rows = ParseRows(outcome.csv);
  return outcome;
}

RunOptions Speed(std::vector<Circle> circles = {}) {
  RunOptions options;
  options.pass = RunOptions::Pass::kSpeed;
  options.circles = std::move(circles);
  return options;
}

RunOptions Midspin() {
  RunOptions options;
  options.pass = RunOptions::Pass::kMidspin;
  return options;
}

std::string LevelWith(const std::string& path, const std::string& settings, const std::vector<std::string>& actions) {
  std::string level = "{\n\t\"pathData\": \"" + path + "\",\n\t\"settings\": {" + settings + "},\n\t\"actions\": [\n";
  for (const auto& action : actions) level += "\t\t" + action + ",\n";
  return level + "\t]\n}\n";
}

std::string Event(int floor, const std::string& type, const std::string& rest = "") {
  return "{ \"floor\": " + std::to_string(floor) + ", \"eventType\": \"" + type + "\"" + rest + " }";
}

std::string BpmEvent(int floor, const std::string& bpm) {
  return Event(floor, "SetSpeed", ", \"speedType\": \"Bpm\", \"beatsPerMinute\": " + bpm + ", \"bpmMultiplier\": 1");
}

// The cells of one column, floor by floor.
std::vector<std::string> Column(const std::vector<Row>& rows, std::string Row::*column) {
  std::vector<std::string> cells;
  for (const Row& row : rows) cells.push_back(row.*column);
  return cells;
}

using Cells = std::vector<std::string>;

TEST(TileTimesTest, ACircleTakesOneBeatATileHoweverThePathTurns) {
  // Travel 180, 90, 270, 180 at 100 BPM; the circle at 120 makes each 500 ms.
  Outcome run = RunTimes(LevelWith("RRURRR", "\"bpm\": 100", {}), Speed({{1, 4, 120}}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.csv.substr(0, run.csv.find('\n')), std::string(kHeader) + "\r");
  EXPECT_EQ(Column(run.rows, &Row::floor), (Cells{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Column(run.rows, &Row::travel), (Cells{"180", "90", "270", "180", "180", ""}));
  EXPECT_EQ(Column(run.rows, &Row::bpm_after), (Cells{"120", "60", "180", "120", "120", "120"}));
  EXPECT_EQ(Column(run.rows, &Row::ms_before),
            (Cells{"600.000000", "300.000000", "900.000000", "600.000000", "600.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::ms_after),
            (Cells{"500.000000", "500.000000", "500.000000", "500.000000", "500.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::time_before),
            (Cells{"0.000000", "0.600000", "0.900000", "1.800000", "2.400000", "3.000000"}));
  EXPECT_EQ(Column(run.rows, &Row::time_after),
            (Cells{"0.000000", "0.500000", "1.000000", "1.500000", "2.000000", "2.500000"}));
  EXPECT_EQ(Column(run.rows, &Row::mark), (Cells{"", "", "", "", "", "last"}));
}

TEST(TileTimesTest, TravelFollowsThePassRules) {
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> actions;
    Cells travel;
    Cells marks;
  };
  const Case cases[] = {
      // Counter-clockwise from floor 3 on, the turn to U sweeps 270 - 180 = 90.
      {"reversal", "RRURR", {Event(3, "Twirl")}, {"180", "90", "90", "180", ""}, {"", "", "", "", "last"}},
      // A disabled reversal is skipped, as the game skips it.
      {"disabled reversal", "RRURR", {Event(3, "Twirl", ", \"active\": false")},
       {"180", "90", "270", "180", ""}, {"", "", "", "", "last"}},
      // An odd run swaps the angle of the tile before it: straight sweeps 360.
      {"odd midspin run", "R!RRR", {}, {"360", "0", "180", "180", ""}, {"", "midspin", "", "", "last"}},
      {"even midspin run", "R!!RRR", {}, {"180", "0", "0", "180", "180", ""},
       {"", "midspin", "midspin", "", "", "last"}},
      // Floor 8's headings lie a rounding error short of a reversal: a whole turn.
      {"a reversal missed by a rounding error", "D8888888U", {},
       {"231.428571", "231.428571", "231.428571", "231.428571", "231.428571", "231.428571", "231.428571", "360", ""},
       {"", "", "", "", "", "", "", "", "last"}},
      // Nothing follows the last tile that is not a midspin, nor the run after it.
      {"midspins at the end", "RRR!", {}, {"180", "180", "", "0"}, {"", "", "last", "midspin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = RunTimes(LevelWith(c.path, "\"bpm\": 100", c.actions), Speed());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Column(run.rows, &Row::travel), c.travel);
    EXPECT_EQ(Column(run.rows, &Row::mark), c.marks);
  }
}

TEST(TileTimesTest, AMidspinTakesNoTimeAndACircleSkipsIt) {
  Outcome run = RunTimes(LevelWith("R!RRR", "\"bpm\": 100", {}), Speed({{1, 3, 150}}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Column(run.rows, &Row::ms_before), (Cells{"1200.000000", "0.000000", "600.000000", "600.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::ms_after), (Cells{"400.000000", "0.000000", "400.000000", "400.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::time_after), (Cells{"0.000000", "0.400000", "0.400000", "0.800000", "1.200000"}));
}

TEST(TileTimesTest, AnUnknownBpmLeavesItsTilesAndTheTimesAfterThemUnknown) {
  // No "bpm" in the settings: the speed is known from the event on floor 3.
  Outcome run = RunTimes(LevelWith("RRRRR", "\"offset\": 0", {BpmEvent(3, "120")}), Speed());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Column(run.rows, &Row::bpm_before), (Cells{"", "", "120", "120", "120"}));
  EXPECT_EQ(Column(run.rows, &Row::ms_before), (Cells{"", "", "500.000000", "500.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::time_before), (Cells{"0.000000", "", "", "", ""}));
  EXPECT_EQ(Column(run.rows, &Row::mark), (Cells{"bpm_unknown", "bpm_unknown", "", "", "last"}));
}

TEST(TileTimesTest, ADurationBeyondTheLargestNumberIsUnknown) {
  // 60000 / 1e-310 passes the largest double: no cell may read "inf".
  Outcome run = RunTimes(LevelWith("RRRR", "\"bpm\": 1e-310", {}), Speed());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.csv.find("inf"), std::string::npos) << run.csv;
  EXPECT_EQ(Column(run.rows, &Row::ms_before), (Cells{"", "", "", ""}));
  EXPECT_EQ(Column(run.rows, &Row::time_before), (Cells{"0.000000", "", "", ""}));
  // Durations of 1e308 ms each are finite, their sum is not.
  Outcome sum = RunTimes(LevelWith("RRRR", "\"bpm\": 6e-304", {}), Speed());
  ASSERT_EQ(sum.status, 0) << sum.err;
  EXPECT_EQ(sum.csv.find("inf"), std::string::npos) << sum.csv;
  EXPECT_NE(sum.rows[1].ms_before, "");
  EXPECT_NE(sum.rows[1].time_before, "");
  EXPECT_EQ(sum.rows[2].time_before, "");
}

TEST(TileTimesTest, TheMidspinPassLeavesItsPairsUnknownAfterAndCarriesTheTimeOn) {
  Outcome run = RunTimes(LevelWith("RR!RRR", "\"bpm\": 100", {}), Midspin());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Column(run.rows, &Row::mark), (Cells{"", "pair", "midspin pair", "", "", "last"}));
  // The pair runs at 5 and 2000 BPM after the pass: known, but not its timing.
  EXPECT_EQ(Column(run.rows, &Row::bpm_after), (Cells{"100", "5", "100", "100", "100", "100"}));
  EXPECT_EQ(Column(run.rows, &Row::ms_before),
            (Cells{"600.000000", "1200.000000", "0.000000", "600.000000", "600.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::ms_after), (Cells{"600.000000", "", "", "600.000000", "600.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::time_after), Column(run.rows, &Row::time_before));
}

TEST(TileTimesTest, HoldsAndPausesAreMarkedCountedAndLeftUntimed) {
  Outcome run = RunTimes(LevelWith("RRRRRR", "\"bpm\": 100",
                              {Event(2, "Hold", ", \"duration\": 1"), Event(2, "Pause", ", \"duration\": 2"),
                               Event(4, "Pause", ", \"duration\": 1"),
                               Event(5, "Hold", ", \"duration\": 1, \"active\": false")}),
                    Speed());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Column(run.rows, &Row::mark), (Cells{"", "Hold Pause", "", "Pause", "", "last"}));
  EXPECT_EQ(Column(run.rows, &Row::ms_before), (Cells{"600.000000", "", "600.000000", "", "600.000000", ""}));
  EXPECT_EQ(Column(run.rows, &Row::ms_after), Column(run.rows, &Row::ms_before));
  // The times after them carry on from the travel alone.
  EXPECT_EQ(Column(run.rows, &Row::time_before),
            (Cells{"0.000000", "0.600000", "1.200000", "1.800000", "2.400000", "3.000000"}));
  EXPECT_NE(run.err.find("Tiles holding events other than speed events that change their time (Hold, Pause): 2."),
            std::string::npos)
      << run.err;
}

TEST(TileTimesTest, AnAngleListIsTimedAsLettersAre) {
  std::string level = "{\n\t\"angleData\": [0, 0, 90, 999, 0, 0],\n\t\"settings\": {\"bpm\": 100},\n"
                      "\t\"actions\": [\n\t]\n}\n";
  Outcome letters = RunTimes(LevelWith("RRU!RR", "\"bpm\": 100", {}), Speed({{1, 4, 90}}));
  Outcome angles = RunTimes(level, Speed({{1, 4, 90}}));
  ASSERT_EQ(angles.status, 0) << angles.err;
  EXPECT_EQ(angles.csv, letters.csv);
}

// The list's own rules: written with the level and the other lists, in a
// dry run too, and never in the place of any of them.
TEST(TimesListTest, IsCommittedWithTheLevelAndTheOtherLists) {
  RunOptions options = Speed({{1, 2, 100}});
  options.changes_path = "changes.csv";
  options.timeline_path = "timeline.csv";
  Outcome run = RunTimes(LevelWith("RRRR", "\"bpm\": 100", {}), options);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"get_speed.adofai", "changes.csv", "timeline.csv", kTimes}) {
    EXPECT_EQ(run.fs.files.count(name), 1u) << name;
  }
  EXPECT_NE(run.err.find("Time of every tile: /memory/times.csv"), std::string::npos) << run.err;
  EXPECT_EQ(run.rows.size(), 4u);
}

TEST(TimesListTest, IsWrittenInADryRun) {
  RunOptions options = Speed({{1, 2, 100}});
  options.dry_run = true;
  Outcome run = RunTimes(LevelWith("RRRR", "\"bpm\": 100", {}), options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.fs.files.count("get_speed.adofai"), 0u);
  EXPECT_EQ(run.rows.size(), 4u);
}

TEST(TimesListTest, NothingIsWrittenWhenTheLevelIsRefused) {
  Outcome run = RunTimes("{\n\t\"pathData\": \"RRRR\",\n\t\"actions\": [\n", Speed());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.fs.files.count(kTimes), 0u);
}

TEST(TimesListTest, MayNotTakeThePlaceOfTheLevelTheOutputOrAnotherList) {
  struct Case {
    const char* name;
    const char* times;
  };
  const Case cases[] = {
      {"the level", kLevel}, {"the output", "get_speed.adofai"}, {"the output by another name", "./get_speed.adofai"},
      {"the changes", "changes.csv"}, {"the timeline", "timeline.csv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options = Speed();
    options.times_path = c.times;
    options.changes_path = "changes.csv";
    options.timeline_path = "timeline.csv";
    const std::string level = LevelWith("RRRR", "\"bpm\": 100", {});
    Outcome run = RunTimes(level, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The time of every tile cannot go into the level, the output or another list"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.fs.files.size(), 1u);
    EXPECT_EQ(run.fs.files[kLevel], level);
  }
}

TEST(TimesListTest, AFolderInItsPlaceIsRefusedInItsOwnWords) {
  MemoryFileSystem fs;
  fs.files[kLevel] = LevelWith("RRRR", "\"bpm\": 100", {});
  fs.directories.insert(kTimes);
  FakeConsole console;
  std::istringstream answers;
  RunOptions options = Speed();
  options.level_name = kLevel;
  options.times_path = kTimes;
  options.language = Language::kEnglish;
  EXPECT_EQ(RunTool(console, answers, fs, options), 1);
  EXPECT_NE(console.err.find("The name of the time of every tile is taken"), std::string::npos) << console.err;
  EXPECT_EQ(fs.files.count("get_speed.adofai"), 0u);
}

// Where the midspin pass keeps the level's speed, the times are those of
// the level as it writes it.
TEST(TimesListTest, FollowsAMidspinPassThatKeepsTheSpeed) {
  // The speed event on the floor before the midspin would be moved onto it
  // and multiplied by 20, changing every floor after.
  const std::string level =
      LevelWith("RR!RRR", "\"bpm\": 100",
                {Event(2, "SetSpeed", ", \"speedType\": \"Bpm\", \"beatsPerMinute\": 200, \"angleOffset\": 0")});
  Outcome run = RunTimes(level, Midspin());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Column(run.rows, &Row::bpm_after), (Cells{"100", "10", "200", "200", "200", "200"}));
  EXPECT_EQ(Column(run.rows, &Row::ms_after), (Cells{"600.000000", "", "", "300.000000", "300.000000", ""}));
}

// The model and the pass agree: a circle's tiles after the pass take one
// beat of the circle's BPM each.
TEST(TileTimesTest, ACircleOfARealLevelRunsAtItsBeat) {
  const std::filesystem::path level = testing::RealLevelsFolder() / "letters-classic.adofai";
  if (!std::filesystem::exists(level)) {
    GTEST_SKIP() << "skipped: no " << level.lexically_normal() << "; this test runs where it exists";
  }
  Outcome run = RunTimes(testing::ReadLevelFile(level), Speed({{41, 52, 180}}));
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_GE(run.rows.size(), 52u);
  for (int floor = 41; floor <= 52; ++floor) {
    EXPECT_EQ(run.rows[floor - 1].ms_after, "333.333333") << "floor " << floor;
  }
  // Outside the circle the pass changed nothing before it.
  for (int floor = 1; floor < 41; ++floor) {
    EXPECT_EQ(run.rows[floor - 1].ms_after, run.rows[floor - 1].ms_before) << "floor " << floor;
  }
}

}  // namespace
}  // namespace tiletune
