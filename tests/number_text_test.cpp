#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace tiletune {
namespace {

TEST(NumberTextTest, FormatsSixDecimalsAsPrintfDoes) {
  for (double value : {0.0, -0.0, 0.1, 2.5e-7, 1.5e-6, 1e22, 71.42857142857143, 1.0000005, 1e300,
                       -4294967294.0, 5e-324}) {
    char text[400];
    char* end = FormatFixed6(value, text, text + sizeof text);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.6f", value);
    EXPECT_EQ(std::string(text, end), expected) << value;
  }
}

// Tokens whose form the caller has checked: decimal digits, sign, point and
// exponent.
TEST(NumberTextTest, ParsesNumberTokensToTheNearestDouble) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"999", 999.0},
      {"9.99e2", 999.0},
      {"-45", -45.0},
      {"180.5", 180.5},
      {"3.201651E-06", 3.201651e-06},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},  // the smallest subnormal
      // Beyond the range of a double: no number.
      {"1e309", std::nullopt},
      {"-1e400", std::nullopt},
      {"1.7976931348623159e308", std::nullopt},
      // Too small to represent: zero.
      {"2e-324", 0.0},
      {"1e-400", 0.0},
      {"0.000e999", 0.0},
  };
  for (const Case& c : cases) {
    auto value = ParseDouble(c.text);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
    if (value) {
      EXPECT_EQ(*value, *c.value) << c.text;
    }
  }
  EXPECT_TRUE(std::signbit(*ParseDouble("-1e-400")));
}

// The browser build writes these through printf; both must agree.
TEST(NumberTextTest, ShortestDecimalsReadBackAsTheirValue) {
  const std::pair<double, const char*> cases[] = {
      {8.988465674311579e+307, "8.988465674311579e+307"}, {90, "90"}, {128.5, "128.5"},
      {1e5, "1e+05"}, {10, "10"}, {0.1, "0.1"}, {1e-7, "1e-07"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(ShortestDecimal(value), text);
}

}  // namespace
}  // namespace tiletune
