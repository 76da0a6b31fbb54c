#include "passes/speed/bpm_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tiletune {
namespace {

std::string Printf(double bpm) {
  char text[512];
  std::snprintf(text, sizeof text, "%.6lf", bpm);
  return text;
}

TEST(BpmTextsTest, PrintsSixDecimals) {
  BpmTexts texts;
  EXPECT_EQ(texts.Format(100), "100.000000");
  EXPECT_EQ(texts.Format(100.0 / 180.0 * 128.57142857142858), "71.428571");
  EXPECT_EQ(texts.Format(0), "0.000000");
  EXPECT_EQ(texts.Format(-0.0), "-0.000000");
  EXPECT_EQ(texts.Format(2147483647.0 / 180.0 * 360), "4294967294.000000");
  EXPECT_EQ(texts.Format(1e300), Printf(1e300));  // too long to keep
}

// Far more distinct values than entries, each asked for many times in a
// shuffled order: every answer, whether kept or formatted anew, must be
// the one printf gives, down to values one unit in the last place apart.
TEST(BpmTextsTest, KeptTextsMatchTheirValuesExactly) {
  std::mt19937_64 random(11);
  std::vector<double> values;
  for (int i = 0; i < 300; ++i) {
    double travel = static_cast<double>(random() % 3600) / 10;
    values.push_back(static_cast<double>(static_cast<int32_t>(random() % 2000) - 500) / 180.0 * travel);
  }
  values.push_back(std::nextafter(values[0], 1e9));
  values.push_back(std::nextafter(values[1], -1e9));
  values.push_back(1e300);
  BpmTexts texts;
  for (int round = 0; round < 20; ++round) {
    std::shuffle(values.begin(), values.end(), random);
    for (double value : values) ASSERT_EQ(texts.Format(value), Printf(value)) << value;
  }
}

}  // namespace
}  // namespace tiletune
