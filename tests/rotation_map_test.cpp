/*
 * Checks BuildClockwiseMap against a table of reversal lists: the map holds one flag per floor,
 * floor 1 first, and a reversal turns its own floor and every later one.
 */
#include "passes/speed/rotation_map.h"

#include <gtest/gtest.h>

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
  // In {0, -5, 2} the first two reversals cancel each other, so floor 1 stays clockwise and floor
  // 2 turns.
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

}  // namespace
}  // namespace tiletune
