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
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.output, c.expected) << c.name;
  }
}

TEST(MidspinPassTest, CollectsMidspinFloorsFromLettersAndAngles) {
  MidspinPass letters;
  letters.OnLetterTiles("R!");
  letters.OnLetterTiles("R!!");
  EXPECT_EQ(letters.midspin_floors(), (std::vector<int32_t>{2, 4, 5}));
  MidspinPass angles;
  const double headings[] = {0, kMidspinHeading, 90, kMidspinHeading, kMidspinHeading};
  angles.OnAngleTiles(headings);
  EXPECT_EQ(angles.midspin_floors(), (std::vector<int32_t>{2, 4, 5}));
}

TEST(MidspinPassTest, MovesOnlyMembersWithAnAfterTheirFloor) {
  MidspinPass pass;
  pass.OnLetterTiles("RR!R");
  struct Case {
    const char* text;
    std::optional<int32_t> floor;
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
  EXPECT_EQ(pass.moved_events(), 2);
}

TEST(MidspinPassTest, FloorNumbersEndAtTheLast32BitFloor) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  EXPECT_TRUE(MidspinPass::TileCountFits(kLast - 1, 1));
  EXPECT_FALSE(MidspinPass::TileCountFits(kLast - 1, 2));
  EXPECT_FALSE(MidspinPass::TileCountFits(kLast, 1));
  EXPECT_TRUE(MidspinPass::TileCountFits(kLast, 0));
}

}  // namespace
}  // namespace tiletune
