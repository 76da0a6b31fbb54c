/*
 * Tests the midspin pass both through whole runs of the tool and by calling its steps directly.
 * Tiles must be given first, because they fix the midspin floors against which each action member
 * is then judged; the end of the actions section comes last and adds a pair of speed events for
 * each midspin tile. The whole runs also check that a level which already holds such a pair is
 * refused without an output.
 */
#include "passes/midspin/midspin_pass.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "level/level_error.h"
#include "pass_cases.h"
#include "test_support.h"

namespace tiletune {
namespace {

TEST(MidspinPassTest, WorkedExamples) {
  for (const auto& c : testing::MidspinCases()) {
    auto result = testing::RunOnLevel(c.level, c.answers);
    // Stops at the first failed run, whose output would mean nothing.
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.output, c.expected) << c.name;
  }
}

TEST(MidspinPassTest, CollectsMidspinFloorsFromLettersAndAngles) {
  MidspinPass letters;
  letters.OnLetterTiles("R!");
  letters.OnLetterTiles("R!!");
  // Floors count from 1 and the count goes on across calls: "R!" is floors 1 and 2, then "R!!" is
  // 3, 4 and 5, so the midspins are 2, 4 and 5.
  EXPECT_EQ(letters.midspin_floors(), (std::vector<int32_t>{2, 4, 5}));
  MidspinPass angles;
  const double headings[] = {0, kMidspinHeading, 90, kMidspinHeading, kMidspinHeading};
  angles.OnAngleTiles(headings);
  EXPECT_EQ(angles.midspin_floors(), (std::vector<int32_t>{2, 4, 5}));
}

TEST(MidspinPassTest, MovesOnlyMembersWithAnAfterTheirFloor) {
  MidspinPass pass;
  // The midspin is floor 3, so a member moves only from floor 2, the tile just before it.
  pass.OnLetterTiles("RR!R");
  struct Case {
    const char* text;
    std::optional<int32_t> floor;
    // Offset just past the floor's number, where the search for "an" begins. In the first case the
    // 2 stands at offset 10, which gives 11.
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
  // Counts the first two cases; members left in place add nothing.
  EXPECT_EQ(pass.moved_events(), 2);
}

TEST(MidspinPassTest, FloorNumbersEndAtTheLast32BitFloor) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  // The arguments are the tiles so far and the tiles to add. A sum of exactly 2147483647 still
  // fits, and one more does not.
  EXPECT_TRUE(MidspinPass::TileCountFits(kLast - 1, 1));
  EXPECT_FALSE(MidspinPass::TileCountFits(kLast - 1, 2));
  EXPECT_FALSE(MidspinPass::TileCountFits(kLast, 1));
  EXPECT_TRUE(MidspinPass::TileCountFits(kLast, 0));
}

// Both events of a pair must be there, each on its own floor, with its own
// multiplier as a number: anything less is a level the pass has not seen.
TEST(MidspinPassTest, ALevelAlreadyCorrectedIsRefused) {
  // Builds either half of a pair: with multiplier 20 it makes the fast event too.
  auto slow = [](const std::string& floor, const std::string& multiplier) {
    return "\t\t{ \"floor\": " + floor + ", \"eventType\": \"SetSpeed\", \"bpmMultiplier\": " + multiplier + " },";
  };
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    const char* refused_at;  // the tile named, or nullptr when the pass runs
  };
  // The level RR!R!R has midspins on floors 3 and 5, so a pair is 0.05 on floor 2 with 20 on floor
  // 3, or the same on 4 and 5. Numbers are compared by value and the events may stand in either
  // order. With both pairs present, the message names tile 3, although its events come last.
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

class ChangeList : public ChangeListener {
 public:
  void OnChange(const LevelChange& change) override {
    std::string kind = change.kind == LevelChange::Kind::kMoved ? "moved" : "inserted";
    // Builds one row of text per change. An empty type or value still leaves its separating
    // spaces, so a move of 4 to 5 with neither reads "moved 4>5", three spaces, "0".
    rows.push_back(kind + " " + std::to_string(change.floor) + ">" + std::to_string(change.new_floor) + " " +
                   std::string(change.type) + " " + std::string(change.value) + " " +
                   std::to_string(change.circle));
  }
  std::vector<std::string> rows;
};

TEST(MidspinPassTest, ReportsEveryMoveAndInsertion) {
  ChangeList changes;
  MidspinPass reporting(&changes);
  reporting.OnLetterTiles("RR!R!");
  reporting.OnActionMember({"{\"floor\": 2, \"eventType\": \"MoveCamera\", \"angleOffset\": 0}", 2, 11});
  reporting.OnActionMember({"{\"floor\": 4, \"angleOffset\": 0}", 4, 11});
  // Floor 2 is no midspin, so this member stays and must leave no row.
  reporting.OnActionMember({"{\"floor\": 1, \"eventType\": \"Twirl\", \"angleOffset\": 0}", 1, 11});
  struct Lines : EventLineSink {
    // The event lines are dropped here, since this test looks only at the reported changes.
    void WriteEventLine(std::string_view) override {}
  } lines;
  // Insertions are reported from this call, so their rows follow the moves. The midspins on 3 and
  // 5 give 0.05 on floors 2 and 4 and 20 on 3 and 5, each with the same floor on both sides of the
  // >.
  reporting.OnActionsEnd(lines);
  EXPECT_EQ(changes.rows, (std::vector<std::string>{"moved 2>3 MoveCamera  0", "moved 4>5   0",
                                                    "inserted 2>2 Multiplier 0.05 0", "inserted 3>3 Multiplier 20 0",
                                                    "inserted 4>4 Multiplier 0.05 0", "inserted 5>5 Multiplier 20 0"}));
}

}  // namespace
}  // namespace tiletune
