#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "passes/speed/circle_speeds.h"
#include "passes/speed/tile_angles.h"

namespace tiletune {
namespace {

// The travel angle of one tile: the heading entering it, the heading
// leaving it, whether an odd run of midspins follows, and the sense of
// rotation.
TEST(TravelAngleTest, OneTile) {
  struct Case {
    const char* name;
    double current, next;
    bool odd_midspin, clockwise;
    double travel;
  };
  const Case cases[] = {
      {"straight on", 0, 0, false, true, 180},
      {"left turn clockwise", 0, 90, false, true, 90},
      {"left turn counter-clockwise", 0, 90, false, false, 270},
      {"right turn clockwise", 0, 270, false, true, 270},
      {"right turn counter-clockwise", 0, 270, false, false, 90},
      {"full reversal", 0, 180, false, true, 360},
      {"full reversal counter-clockwise", 180, 0, false, false, 360},
      {"across 0 the short way", 330, 30, false, true, 120},
      {"across 0 the other way", 30, 330, false, true, 240},
      {"straight before an odd midspin run", 0, 0, true, true, 360},
      {"left turn before an odd midspin run", 0, 90, true, true, 270},
      {"left turn before an odd midspin run, counter-clockwise", 0, 90, true, false, 90},
      {"reversal before an odd midspin run", 0, 180, true, true, 180},
      {"headings beyond a turn are reduced", 360, 450, false, true, 90},
      {"fractional headings from an angle list", 12.5, 100.25, false, true, 92.25},
      // A whole turn that the heading arithmetic left a rounding error off
      // its point is the whole turn; one a hair short of 360 stays as it is.
      {"reversal a rounding error short", 0, 179.99999999999997, false, true, 360},
      {"reversal a rounding error short, counter-clockwise", 179.99999999999997, 0, false, false, 360},
      {"straight before an odd midspin run, a rounding error off", 0, 359.99999999999994, true, true, 360},
      {"a hair short of a whole turn stays", 0, 1e-13, true, true, 360 - 1e-13},
      {"a millionth of a degree is still a turn", 0, 180 - 1e-6, false, true, 180 - (180 - 1e-6)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TravelAngle(c.current, c.next, c.odd_midspin, c.clockwise), c.travel) << c.name;
  }
}

TEST(TravelAngleTest, SevenAndEightStepsDifferInTheLastBits) {
  // Travel angles are compared bit for bit, so the rounded steps must come
  // through unchanged (the worked example "seven tiles differ in the last
  // bits" shows a whole run).
  double one = TravelAngle(0, kSevenStep, false, true);
  EXPECT_EQ(std::bit_cast<uint64_t>(one), std::bit_cast<uint64_t>(180 - kSevenStep));
  double eight = TravelAngle(0, kEightStep, false, true);
  EXPECT_EQ(std::bit_cast<uint64_t>(eight), std::bit_cast<uint64_t>(180 + (360 - kEightStep)));
}

}  // namespace
}  // namespace tiletune
