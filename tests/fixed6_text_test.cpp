#include "base/fixed6_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/number_text.h"

namespace tiletune {
namespace {

std::string Printf(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// Checks one value against both library forms; false when WriteFixed6
// leaves it to them.
bool Matches(double value) {
  char text[kLongestFixed6 + 8];
  std::memset(text, '#', sizeof text);
  char* end = WriteFixed6(value, text);
  if (end == nullptr) return false;
  EXPECT_LE(end - text, static_cast<std::ptrdiff_t>(kLongestFixed6)) << value;
  std::string written(text, end);
  EXPECT_EQ(written, Printf(value)) << std::hexfloat << value;
  char library[512];
  char* library_end = FormatFixed6(value, library, library + sizeof library);
  EXPECT_EQ(written, std::string(library, library_end)) << std::hexfloat << value;
  return true;
}

TEST(Fixed6TextTest, LeavesValuesOutsideItsRangeToTheLibrary) {
  char text[64];
  for (double value : {0.0, -0.0, -1.0, 9.99e-8, 9e12, 1e300, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(WriteFixed6(value, text), nullptr) << value;
  }
}

// Where rounding decides: exact halves (odd multiples of 1/128 are the
// only doubles whose seventh decimal is exactly 5), the neighbours of
// values that print with a carry, the ends of the range.
TEST(Fixed6TextTest, RoundsAsTheLibraryDoes) {
#if !defined(__SIZEOF_INT128__)
  GTEST_SKIP() << "no 128-bit integers: the library formats every value";
#endif
  std::vector<double> values = {1e-7, 5e-7, 0.0000005, 0.0000015, 1, 100, 71.42857142857143, 0.9999995,
                                999999.9999995, 4294967294, std::nextafter(9e12, 0.0)};
  for (int odd = 1; odd < 200000; odd += 2) values.push_back(odd / 128.0);
  for (double carry : {0.9999995, 9.9999995, 99.9999995, 123.4564995, 179.9999995}) {
    double below = carry, above = carry;
    for (int step = 0; step < 40; ++step) {
      values.push_back(below = std::nextafter(below, 0.0));
      values.push_back(above = std::nextafter(above, 1e9));
    }
  }
  for (double value : values) ASSERT_TRUE(Matches(value)) << value;
}

// Random doubles over the whole range, by their bits, and the BPMs a
// circle gives (a 32-bit BPM over 180 times a travel angle).
TEST(Fixed6TextTest, MatchesTheLibraryOverRandomValues) {
#if !defined(__SIZEOF_INT128__)
  GTEST_SKIP() << "no 128-bit integers: the library formats every value";
#endif
  std::mt19937_64 random(43);
  std::uniform_real_distribution<double> exponent(std::log2(1e-7), std::log2(9e12));
  for (int i = 0; i < 200000; ++i) {
    double value = std::exp2(exponent(random));
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= random() & ((uint64_t{1} << 52) - 1);  // every mantissa bit at random
    std::memcpy(&value, &bits, sizeof bits);
    if (value >= 1e-7 && value < 9e12) {
      ASSERT_TRUE(Matches(value));
    }
  }
  for (int i = 0; i < 100000; ++i) {
    double bpm = static_cast<double>(random() % 2147483647 + 1) / 180.0 * (static_cast<double>(random() % 3600000) / 10000 + 0.0001);
    if (bpm >= 1e-7 && bpm < 9e12) {
      ASSERT_TRUE(Matches(bpm));
    }
  }
}

}  // namespace
}  // namespace tiletune
