/*
 * Checks BuildClockwiseMap against short tables written by hand, then against a slow count, floor
 * by floor, on generated paths. In both, entry k stands for floor k + 1, which is clockwise when
 * an even number of reversals lie on it or before it.
 */
#include "passes/speed/rotation_map.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tiletune {
namespace {

TEST(RotationMapTest, FlipsAtEveryReversal) {
  struct Case {
    const char* name;
    std::vector<int32_t> reversals;
    size_t floors;
    std::vector<bool> clockwise;
  };
  const std::vector<Case> cases = {
      {"no reversals", {}, 5, {true, true, true, true, true}},
      {"one reversal", {3}, 5, {true, true, false, false, false}},
      {"two reversals", {3, 4}, 6, {true, true, false, true, true, true}},
      {"reversal on floor 1", {1}, 3, {false, false, false}},
      {"two on one floor cancel", {2, 2}, 3, {true, true, true}},
      {"beyond the path", {8}, 5, {true, true, true, true, true}},
      {"out of order", {4, 3}, 6, {true, true, false, true, true, true}},
      {"floor 0 and below count for every floor", {0, -5, 2}, 3, {true, false, false}},
      {"empty path", {1}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildClockwiseMap(c.reversals, c.floors), c.clockwise) << c.name;
}

// Paths longer than a word of floors, reversals across and on its ends,
// against a flip at each reversal counted floor by floor.
TEST(RotationMapTest, LongPathsFlipAcrossWords) {
  std::mt19937 random(4);
  for (int round = 0; round < 200; ++round) {
    const size_t floors = random() % 300;
    std::vector<int32_t> reversals(random() % 12);
    for (int32_t& floor : reversals) floor = static_cast<int32_t>(random() % 310) - 5;
    // Entry 63 is floor 64 and entry 64 is floor 65, so every fifth round has reversals on both
    // sides of the 64 and 128 boundaries, whatever was drawn.
    if (round % 5 == 0) reversals.insert(reversals.end(), {64, 65, 128, 129});
    std::vector<bool> expected(floors);
    for (size_t k = 0; k < floors; ++k) {
      int flips = 0;
      // For reversals {4, 3}, floor 3 counts one flip and floor 4 counts two, so only floor 3 is
      // false.
      for (int32_t floor : reversals) flips += floor <= static_cast<int32_t>(k + 1) ? 1 : 0;
      expected[k] = flips % 2 == 0;
    }
    ASSERT_EQ(BuildClockwiseMap(reversals, floors), expected) << round;
  }
}

}  // namespace
}  // namespace tiletune
