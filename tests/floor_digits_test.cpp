#include "passes/speed/floor_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tiletune {
namespace {

std::string Written(FloorDigits& digits, int32_t floor) {
  char at[FloorDigits::kCopySize + 4];
  return std::string(at, digits.WriteTo(at, floor));
}

// Floors in order, a few apart, across every carry into a new digit, and
// the jumps and turns back that take a conversion: each written as
// std::to_string writes it.
TEST(FloorDigitsTest, WritesEachFloorAsItsDecimal) {
  std::vector<int32_t> floors = {1, 2, 9, 10, 18, 19, 27, 99, 100, 105, 999, 1000, 999'999'998, 1'000'000'003,
                                 5, 5, -3, -2, 0, 7, INT32_MAX - 9, INT32_MAX, INT32_MIN, INT32_MIN + 4, 0};
  std::mt19937 random(3);
  int32_t floor = 0;
  for (int i = 0; i < 100000; ++i) floors.push_back(floor += static_cast<int32_t>(random() % 12));
  FloorDigits digits;
  for (int32_t f : floors) ASSERT_EQ(Written(digits, f), std::to_string(f)) << f;
}

}  // namespace
}  // namespace tiletune
