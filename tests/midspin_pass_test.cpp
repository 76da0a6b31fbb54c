#include "midspin/midspin_pass.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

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

TEST(MidspinPassTest, CollectsMidspinFloors) {
  MidspinPass pass;
  // Runs arrive split wherever the scanner skips a character.
  pass.OnCapture("R!");
  pass.OnCapture("R!!");
  EXPECT_EQ(pass.tab_idx, 5);
  EXPECT_EQ(pass.tab, (std::vector<int32_t>{2, 4, 5}));
}

TEST(MidspinPassTest, RefusesATileBeyondTheLastFloorNumber) {
  MidspinPass pass;
  pass.tab_idx = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_THROW(pass.OnCapture("RR"), RunError);  // a run that would pass it
  pass.OnCapture("R");
  EXPECT_EQ(pass.tab_idx, std::numeric_limits<int32_t>::max());
  EXPECT_THROW(pass.OnCapture("R"), RunError);
  EXPECT_EQ(pass.tab_idx, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace tiletune
