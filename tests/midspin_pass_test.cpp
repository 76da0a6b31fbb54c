/*
 * Exercises MidspinPass in two ways: by calling it directly with tiles, action members and the end
 * of the actions, and by running the whole tool on small levels held in memory. In the direct
 * tests the tiles come first, because the floors gathered from them decide which members move and
 * where pairs are inserted. The whole runs look at exit status, output, list of changes and
 * messages, and recompute the speed of the floors from the timeline. The last test does the same
 * kind of run on real levels when their folder is present.
 */
#include "passes/midspin/midspin_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_error.h"
#include "pass_cases.h"
#include "real_levels.h"
#include "speed_levels.h"
#include "test_support.h"

namespace tiletune {
namespace {

TEST(MidspinPassTest, WorkedExamples) {
  for (const auto& c : testing::MidspinCases()) {
    auto result = testing::RunOnLevel(c.level, c.answers);
    // A failed status ends the test here, since there is then no output worth comparing; a wrong
    // output below still lets the remaining cases run.
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.output, c.expected) << c.name;
  }
}

TEST(MidspinPassTest, CollectsMidspinFloorsFromLettersAndAngles) {
  MidspinPass letters;
  letters.OnLetterTiles("R!");
  letters.OnLetterTiles("R!!");
  // Floors count from 1 and run on across calls: "R!" gives floors 1 and 2, then "R!!" gives 3, 4
  // and 5, so the midspin tiles are 2, 4 and 5.
  EXPECT_EQ(letters.midspin_floors(), (std::vector<int32_t>{2, 4, 5}));
  MidspinPass angles;
  // The same five tiles as above, written as headings in a single call.
  const double headings[] = {0, kMidspinHeading, 90, kMidspinHeading, kMidspinHeading};
  angles.OnAngleTiles(headings);
  EXPECT_EQ(angles.midspin_floors(), (std::vector<int32_t>{2, 4, 5}));
}

TEST(MidspinPassTest, MovesOnlyMembersWithAnAfterTheirFloor) {
  MidspinPass pass;
  // The midspin tile is floor 3, so floor 2 is the one whose members may move.
  pass.OnLetterTiles("RR!R");
  struct Case {
    const char* text;
    std::optional<int32_t> floor;
    // Offset in the text just past the floor's number: in {"floor": 2 the digit is at 10, so 11.
    // The letters "an" count from there on, whether in a key such as angleOffset or in a value
    // such as "plan".
    size_t after_floor;
    std::optional<int32_t> moved_to;
  };
  const Case cases[] = {
      {"{\"floor\": 2, \"angleOffset\": 0}", 2, 11, 3},
      {"{\"floor\": 2, \"x\": \"plan\"}", 2, 11, 3},         // in a string too
      {"{\"angle\": 1, \"floor\": 2}", 2, 23, std::nullopt},  // only before the floor
      {"{\"floor\": 1, \"angleOffset\": 0}", 1, 11, std::nullopt},
      {"{\"floor\": 3, \"angleOffset\": 0}", 3, 11, std::nullopt},
      {"{\"angleOffset\": 0}", std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pass.OnActionMember({c.text, c.floor, c.after_floor}), c.moved_to) << c.text;
  }
  // The count adds up over the calls; the first two cases moved.
  EXPECT_EQ(pass.moved_events(), 2);
}

TEST(MidspinPassTest, FloorNumbersEndAtTheLast32BitFloor) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  // One more tile lands exactly on the last floor number, and two go one past it. A full count
  // still accepts zero further tiles.
  EXPECT_TRUE(MidspinPass::TileCountFits(kLast - 1, 1));
  EXPECT_FALSE(MidspinPass::TileCountFits(kLast - 1, 2));
  EXPECT_FALSE(MidspinPass::TileCountFits(kLast, 1));
  EXPECT_TRUE(MidspinPass::TileCountFits(kLast, 0));
}

// Both events of a pair must be there, each on its own floor, with its own
// multiplier as a number: anything less is a level the pass has not seen.
TEST(MidspinPassTest, ALevelAlreadyCorrectedIsRefused) {
  // Builds either half of a pair, the 0.05 or the 20. Both arguments go in as raw text, so a case
  // can choose the spelling of a number or pass a quoted string.
  auto slow = [](const std::string& floor, const std::string& multiplier) {
    return "\t\t{ \"floor\": " + floor + ", \"eventType\": \"SetSpeed\", \"bpmMultiplier\": " + multiplier + " },";
  };
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    const char* refused_at;  // the tile named, or nullptr when the pass runs
  };
  const std::vector<Case> cases = {
      {"the pass's own pair", {slow("2", "0.05"), slow("3", "20")}, "3번 미드스핀 타일"},
      {"numbers written otherwise", {slow("3", "2e1"), slow("2", "5.0e-2")}, "3번 미드스핀 타일"},
      {"20.0 and the first of two tiles", {slow("4", "0.05"), slow("5", "20.0"), slow("2", "0.05"), slow("3", "20")},
       "3번 미드스핀 타일"},
      {"only the slow half", {slow("2", "0.05")}, nullptr},
      {"only the fast half", {slow("3", "20")}, nullptr},
      {"the pair one floor off", {slow("1", "0.05"), slow("2", "20")}, nullptr},
      {"a multiplier as a string", {slow("2", "\"0.05\""), slow("3", "20")}, nullptr},
      {"a multiplier nested deeper", {"\t\t{ \"floor\": 2, \"x\": { \"bpmMultiplier\": 0.05 } },", slow("3", "20")},
       nullptr},
  };
  for (const auto& c : cases) {
    // The midspin tiles are floors 3 and 5, so a full pair is 0.05 on 2 with 20 on 3, or 0.05 on 4
    // with 20 on 5. With both pairs present, the tile named is 3 even though the pair for 5 stands
    // first in the array.
    auto result = testing::RunOnLevel(testing::MakeLevel("RR!R!R", c.actions), "1\n");
    if (c.refused_at == nullptr) {
      EXPECT_EQ(result.status, 0) << c.name << result.err;
    } else {
      EXPECT_EQ(result.status, 1) << c.name;
      EXPECT_FALSE(result.has_output) << c.name;
      EXPECT_NE(result.err.find(c.refused_at), std::string::npos) << c.name << result.err;
    }
  }
}

// Turns each change into one line of text, so a single comparison checks content and order. An
// empty type or value still leaves its separating blank, which is why some expected rows hold two
// or three blanks in a row.
class ChangeList : public ChangeListener {
 public:
  void OnChange(const LevelChange& change) override {
    std::string kind = change.kind == LevelChange::Kind::kMoved ? "moved" : "inserted";
    rows.push_back(kind + " " + std::to_string(change.floor) + ">" + std::to_string(change.new_floor) + " " +
                   std::string(change.type) + " " + std::string(change.value) + " " +
                   std::to_string(change.circle));
  }
  std::vector<std::string> rows;
};

TEST(MidspinPassTest, ReportsEveryMoveAndInsertion) {
  // Declared before the pass, which reports through this pointer in later calls, so the list
  // outlives it.
  ChangeList changes;
  MidspinPass reporting(&changes);
  reporting.OnLetterTiles("RR!R!");
  reporting.OnActionMember({"{\"floor\": 2, \"eventType\": \"MoveCamera\", \"angleOffset\": 0}", 2, 11});
  reporting.OnActionMember({"{\"floor\": 4, \"angleOffset\": 0}", 4, 11});
  // Has the letters "an" after its floor, but floor 2 is no midspin tile, so no row may appear for
  // it.
  reporting.OnActionMember({"{\"floor\": 1, \"eventType\": \"Twirl\", \"angleOffset\": 0}", 1, 11});
  struct Lines : EventLineSink {
    void WriteEventLine(std::string_view) override {}
  } lines;
  // The pairs are reported here, after the moves. Midspin floors 3 and 5 give 0.05 on 2 and 4 and
  // 20 on 3 and 5; 0.05 times 20 is 1, so the speed is back where it was.
  reporting.OnActionsEnd(lines);
  EXPECT_EQ(changes.rows, (std::vector<std::string>{"moved 2>3 MoveCamera  0", "moved 4>5   0",
                                                    "inserted 2>2 Multiplier 0.05 0", "inserted 3>3 Multiplier 20 0",
                                                    "inserted 4>4 Multiplier 0.05 0", "inserted 5>5 Multiplier 20 0"}));
}

using testing::Bpm;
using testing::FakeConsole;
using testing::FloorsOffTheirSpeed;
using testing::kLevel;
using testing::LevelWith;
using testing::MemoryFileSystem;
using testing::Midspin;
using testing::Outcome;
using testing::RunWith;
using testing::Times;

// Wherever the level's speed events stand around its midspin tiles, the
// pass changes no floor but the pairs'; where the usual way already does
// so, it writes what it always wrote (its moves and every 20), and where
// it would not, it keeps the speed events where they are and leaves out
// the 20 of a midspin tile that sets its own BPM.
TEST(MidspinPassTest, KeepsTheSpeedOfEveryOtherFloor) {
  // Supplies the "an" that makes an event on the floor before a midspin tile a candidate for
  // moving; events without it stay.
  const std::string offset = ", \"angleOffset\": 0";
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> actions;
    bool usual;                          // written the usual way
    std::vector<std::string> changes;    // rows the list of changes must hold
  };
  // The level starts at 100 BPM, so a plain pair goes 100, 5, 100. A BPM event on the midspin tile
  // replaces the 5 by itself, and a 20 applied after 150 would give 3000 for the floors that
  // follow. With no floor after the tile, nothing is left to disturb and the usual way stands.
  const std::vector<Case> cases = {
      {"no speed event", "RR!RR", {}, true, {"inserted,3,,Multiplier,20"}},
      {"a BPM event before the midspin tile, staying there", "RR!RR", {Bpm(2, "150")}, true,
       {"inserted,3,,Multiplier,20"}},
      {"a multiplier before it, moved onto it", "RR!RR", {Times(2, "2", offset)}, true,
       {"moved,2,3,SetSpeed,", "inserted,3,,Multiplier,20"}},
      {"a disabled BPM event on the midspin tile", "RR!RR", {Bpm(3, "150", ", \"active\": false")}, true,
       {"inserted,3,,Multiplier,20"}},
      {"a BPM event before it that would be moved onto it", "RR!RR", {Bpm(2, "150", offset)}, false,
       {"inserted,2,,Multiplier,0.05"}},
      {"a BPM event on the midspin tile", "RR!RR", {Bpm(3, "150")}, false, {"inserted,2,,Multiplier,0.05"}},
      {"a multiplier on the midspin tile and a BPM event moved onto it", "RR!RR",
       {Bpm(2, "150", offset), Times(3, "2")}, false, {}},
      {"a multiplier moved after the midspin tile's own BPM event in the array", "RR!RRR",
       {Bpm(3, "150"), Times(2, "2", offset)}, false, {}},
      {"consecutive midspin tiles, the first setting its BPM", "RR!!RR", {Bpm(3, "150")}, false,
       {"inserted,3,,Multiplier,0.05", "inserted,4,,Multiplier,20"}},
      {"consecutive midspin tiles, a BPM event moved onto the first", "RR!!RR", {Bpm(2, "150", offset)}, false,
       {}},
      {"a BPM event on the last midspin tile with no floor after it", "RRR!", {Bpm(4, "150")}, true,
       {"inserted,4,,Multiplier,20"}},
  };
  for (const auto& c : cases) {
    Outcome run = RunWith(LevelWith(c.path, "\"bpm\": 100", c.actions), Midspin());
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(FloorsOffTheirSpeed(run.timeline, c.path), std::vector<int>()) << c.name << "\n" << run.timeline;
    EXPECT_EQ(run.err.find("beyond the midspin tiles and"), std::string::npos) << c.name << ": " << run.err;
    // The message is how a run tells that it kept the speed events in place, so it must appear
    // exactly when the usual way was not taken.
    bool kept = run.err.find("The level's timing is intact.") != std::string::npos;
    EXPECT_EQ(kept, !c.usual) << c.name << ": " << run.err;
    for (const auto& change : c.changes) {
      // The added comma closes the value, so 20 cannot match the start of a longer number, and a
      // row ending in a comma asks for an empty value.
      EXPECT_NE(run.changes.find(change + ","), std::string::npos) << c.name << ": " << change << "\n" << run.changes;
    }
    // Inserted rows carry the type Multiplier, so SetSpeed in the list would mean one of the
    // level's own events was moved.
    if (!c.usual) {
      // No speed event moved.
      EXPECT_EQ(run.changes.find("SetSpeed"), std::string::npos) << c.name << "\n" << run.changes;
    }
  }
}

// A piped level is worked as the same level from a file: the look that
// settles whether its speed is kept reads what the copy is then given.
TEST(MidspinPassTest, APipedLevelIsWorkedAsTheSameFile) {
  const std::vector<std::string> levels = {
      LevelWith("RR!RR", "\"bpm\": 100", {Bpm(2, "150", ", \"angleOffset\": 0")}),  // kept
      LevelWith("RR!RR", "\"bpm\": 100", {Times(2, "2", ", \"angleOffset\": 0")}),  // the usual way
  };
  for (const std::string& level : levels) {
    // Indexed by piped: 0 is the run from a file, 1 the piped one.
    std::string outputs[2], told[2];
    for (bool piped : {false, true}) {
      // A new file system for each run, so the output of the first cannot pass for that of the
      // second.
      MemoryFileSystem fs;
      fs.files[kLevel] = level;
      if (piped) fs.piped.insert(kLevel);
      FakeConsole console;
      std::istringstream answers;
      RunOptions options = Midspin();
      options.level_name = kLevel;
      options.language = Language::kEnglish;
      EXPECT_EQ(RunTool(console, answers, fs, options), 0) << console.err;
      outputs[piped] = fs.files["less_midspin_bug.adofai"];
      told[piped] = console.err;
    }
    // Two runs that both wrote nothing would also be equal, so the first output must hold
    // something.
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[1], outputs[0]) << level;
    EXPECT_EQ(told[1], told[0]);
  }
}

// On the real levels beside the project: the midspin pass changes the
// speed of no floor but the midspin tiles and the tiles before them.
TEST(MidspinPassTest, RealLevels) {
  if (!testing::RealLevelsHere()) {
    GTEST_SKIP() << "no " << testing::RealLevelsFolder() << ": the real levels are not here";
  }
  for (const testing::RealLevel& level : testing::ReadRealLevels()) {
    Outcome midspin = RunWith(level.bytes, Midspin());
    // Real levels have no expected output here; the test relies on the tool's own message about
    // speed changes beyond the midspin tiles, which must be absent.
    EXPECT_EQ(midspin.err.find("beyond the midspin"), std::string::npos) << level.name << ": " << midspin.err;
  }
}

}  // namespace
}  // namespace tiletune
