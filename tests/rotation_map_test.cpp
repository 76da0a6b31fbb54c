#include "speed/rotation_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiletune {
namespace {

TEST(RotationMapTest, FlipsAtEveryReversal) {
  struct Case {
    const char* name;
    std::vector<int32_t> reversals;
    size_t floors;
    std::vector<int32_t> map;
  };
  const std::vector<Case> cases = {
      {"no reversals", {}, 5, {1, 1, 1, 1, 1}},
      {"one reversal", {3}, 5, {1, 1, 0, 0, 0}},
      {"two reversals", {3, 4}, 6, {1, 1, 0, 1, 1, 1}},
      {"reversal on floor 1", {1}, 3, {0, 0, 0}},
      {"two on one floor cancel", {2, 2}, 3, {1, 1, 1}},
      {"beyond the path", {8}, 5, {1, 1, 1, 1, 1}},
      {"out of order", {4, 3}, 6, {1, 1, 0, 1, 1, 1}},
      {"floor 0 and below count for every floor", {0, -5, 2}, 3, {1, 0, 0}},
      {"empty path", {1}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildRotationMap(c.reversals, c.floors), c.map) << c.name;
}

}  // namespace
}  // namespace tiletune
