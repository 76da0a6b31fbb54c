#include "passes/speed/bpm_line_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "passes/event_line.h"

namespace tiletune {
namespace {

std::string LineEnd(double bpm) {
  BpmTexts texts;
  char line[SetSpeedLine::kLongestLine];
  return std::string(line, SetSpeedLine::WriteAfterFloor(line, "Bpm", texts.Format(bpm), "1}"));
}

// Far more BPMs than ends kept, each asked for again and again in a
// shuffled order: a kept end must be the one its BPM's line has, down to
// values one unit in the last place apart, and tell where its BPM stands.
TEST(BpmLineEndsTest, KeptEndsAreTheLinesOfTheirBpms) {
  std::mt19937_64 random(17);
  std::vector<double> values;
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<double>(random() % 2'000'000) / 180.0 * 7 / 3);
  values.push_back(std::nextafter(values[0], 1e9));
  values.push_back(std::nextafter(values[1], 0.0));
  values.push_back(0);
  BpmLineEnds ends;
  BpmTexts texts;
  for (int round = 0; round < 5; ++round) {
    std::shuffle(values.begin(), values.end(), random);
    for (double value : values) {
      const BpmLineEnds::End* end = ends.Find(value, texts);
      ASSERT_NE(end, nullptr) << value;
      ASSERT_EQ(std::string(end->text, end->size), LineEnd(value)) << value;
      ASSERT_EQ(end->bpm(), BpmTexts().Format(value)) << value;
    }
  }
  // A copy starts with nothing kept, and reads the same.
  BpmLineEnds copy = ends;
  EXPECT_EQ(std::string(copy.Find(values[3], texts)->text, copy.Find(values[3], texts)->size), LineEnd(values[3]));
}

TEST(BpmLineEndsTest, LeavesEndsTooLongToCopyToTheLine) {
  BpmLineEnds ends;
  BpmTexts texts;
  EXPECT_EQ(ends.Find(1e300, texts), nullptr);
  EXPECT_NE(ends.Find(1e30, texts), nullptr);  // 37 digits and its decimals still fit
}

}  // namespace
}  // namespace tiletune
