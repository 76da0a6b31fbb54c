#include "level/angle_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "level/level_error.h"
#include "level/line_counter.h"
#include "platform/number_text.h"

namespace tiletune {
namespace {

class Headings : public TileListener {
 public:
  void OnLetterTiles(std::string_view) override { ADD_FAILURE() << "letters from an angle list"; }
  void OnAngleTiles(std::span<const double> headings) override { all.insert(all.end(), headings.begin(), headings.end()); }
  std::vector<double> all;
};

// Reads `list` (the text after its opening bracket) handed over in the
// pieces `cuts` makes, each piece in a buffer of its own size, so that a
// read past a piece's end shows under the sanitizers. Stops at the closing
// bracket; returns the headings.
std::vector<double> ReadInPieces(const std::string& list, const std::vector<size_t>& cuts) {
  Headings headings;
  LineCounter lines;
  AngleList angles;
  size_t from = 0;
  for (size_t k = 0; k <= cuts.size() && !angles.ended(); ++k) {
    size_t to = k < cuts.size() ? cuts[k] : list.size();
    std::unique_ptr<char[]> piece(new char[to - from + 1]);
    std::memcpy(piece.get(), list.data() + from, to - from);
    lines.StartText(from);
    std::string_view text(piece.get(), to - from);
    lines.CountUpTo(text, angles.Read(text, 0, k == cuts.size(), lines, headings));
    from = to;
  }
  EXPECT_TRUE(angles.ended()) << list;
  return headings.all;
}

std::vector<size_t> EveryStep(size_t size, size_t step) {
  std::vector<size_t> cuts;
  for (size_t at = step; at < size; at += step) cuts.push_back(at);
  return cuts;
}

// The heading as the general reading makes it: the correctly rounded double,
// its remainder of a turn taken by fmod.
double ExpectedHeading(const std::string& token) {
  double value = *ParseDouble(token);
  if (value == kMidspinHeading) return value;
  double r = std::fmod(value, 360);
  if (r < 0) r += 360;
  if (r == 360) r = 0;
  return r;
}

void ExpectSameBits(const std::vector<double>& read, const std::vector<double>& expected,
                    const std::vector<std::string>& tokens, const std::string& how) {
  ASSERT_EQ(read.size(), expected.size()) << how;
  for (size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(std::memcmp(&read[k], &expected[k], sizeof(double)), 0)
        << how << ": " << tokens[k] << " read as " << read[k] << ", not " << expected[k];
  }
}

// Numbers of every form a level may write, the usual and the long, around
// each limit of the quicker readings: seven and eight digits with a point,
// eight and more before it, leading zeros, exponents of up to five digits
// and powers of ten past 10^22 either way; with the blanks and commas
// levels put between them.
std::string RandomToken(std::mt19937_64& random) {
  std::string token = random() % 3 == 0 ? "-" : "";
  auto add_digits = [&](int count, bool first_nonzero) {
    for (int k = 0; k < count; ++k) {
      bool nonzero = k == 0 && first_nonzero;
      token += static_cast<char>((nonzero ? '1' : '0') + random() % (nonzero ? 9 : 10));
    }
  };
  if (random() % 6 == 0) {
    token += '0';
  } else {
    add_digits(1 + static_cast<int>(random() % 10), true);
  }
  if (random() % 3 != 0) {
    token += '.';
    add_digits(1 + static_cast<int>(random() % 12), false);
  }
  if (random() % 4 == 0) {
    static const char* const kMarks[] = {"e", "E", "e-", "E-", "e+", "E+"};
    // Mostly near the powers a double holds exactly, padded with zeros to
    // up to five digits; never past a double's range.
    std::string exponent = std::to_string(random() % 4 == 0 ? random() % 290 : random() % 40);
    exponent.insert(0, std::max<size_t>(exponent.size(), 1 + random() % 5) - exponent.size(), '0');
    token += kMarks[random() % 6] + exponent;
  }
  return token;
}

TEST(AngleListTest, EveryNumberReadsAsTheGeneralReadingDoes) {
  std::mt19937_64 random(43);
  std::vector<std::string> tokens;
  for (int k = 0; k < 6000; ++k) tokens.push_back(RandomToken(random));
  // The forms around each limit, and the headings that need a turn taken
  // or added.
  for (const char* token :
       {"0", "-0", "-0.0", "0.0", "999", "999.0", "9.99e2", "-999", "360", "-360", "720", "-720.5", "-1e-30",
        "-0.000000000000001", "-359.99999999999994", "359.99999999999994", "1234567", "12345678", "123456789",
        "1234.567", "1.2345678", "1.234567", "0.1234567", "0.12345678", "9999999.5", "99999999.9", "1e22", "1e23",
        "1e-22", "1e-23", "1.5e21", "1.5e22", "0e0", "0E-0", "1E+0005", "1e0001", "3.201651E-06", "1e-400",
        "-1e-400", "22.5", "-157.5", "337.5", "1e0000000000000000000000000000000000000001",
        "-5.5E-00000000000000000000000000000000000000001"}) {
    tokens.push_back(token);
  }
  static const char* const kSeparators[] = {", ", ", ", ", ", ",", ",\n", " ,", ",\t", ", \r\n  ", ",  ", "\n,\n"};
  std::string list = "\n";
  std::vector<double> expected;
  for (size_t k = 0; k < tokens.size(); ++k) {
    list += tokens[k] + (k + 1 < tokens.size() ? kSeparators[random() % std::size(kSeparators)] : ", ]");
    expected.push_back(ExpectedHeading(tokens[k]));
  }
  for (size_t step : {size_t{1}, size_t{5}, size_t{8}, size_t{17}, size_t{31}, size_t{32}, size_t{33}, size_t{64},
                      size_t{4096}, list.size()}) {
    ExpectSameBits(ReadInPieces(list, EveryStep(list.size(), step)), expected, tokens,
                   "pieces of " + std::to_string(step));
  }
}

// Levels write few numbers, many times over; each is read as the first of
// its kind was, whatever its neighbours, length or spelling.
TEST(AngleListTest, RepeatedNumbersReadAlike) {
  const std::vector<std::string> pool = {
      "0",      "-0",      "9",       "90",        "900",     "-9",       "-90",     "9.5",    "9e1",
      "9E1",    "90.0",    "999",     "-999",      "22.5",    "-22.5",    "157.5",   "337.5",  "1234567",
      "-123456", "1.23456", "12345678", "1234.5678", "3.201651E-06", "45",   "135",     "270",    "180",
      "-180",   "360",     "-360",    "0.5",       "0.05",    "1e-7",     "60",      "300",    "1e2",
      "-3.201651E-06", "359.99999999", "0.000000001", "123456789.25", "-1234567.5", "1.2345678901234",
      "12.345678901234", "1234567890123456", "-12345678901234.5", "22.500000000001"};
  std::mt19937_64 random(7);
  static const char* const kSeparators[] = {", ", ", ", ",", ",", ",\n", " , "};
  std::vector<std::string> tokens;
  std::vector<double> expected;
  std::string list;
  for (int k = 0; k < 20000; ++k) {
    tokens.push_back(pool[random() % pool.size()]);
    expected.push_back(ExpectedHeading(tokens.back()));
    list += tokens.back() + (k + 1 < 20000 ? kSeparators[random() % std::size(kSeparators)] : "]");
  }
  for (size_t step : {size_t{7}, size_t{33}, size_t{4096}, list.size()}) {
    ExpectSameBits(ReadInPieces(list, EveryStep(list.size(), step)), expected, tokens,
                   "pieces of " + std::to_string(step));
  }
}

// A number cut by a piece's end, or ending right at it, is read whole from
// the next piece on, wherever the cut falls.
TEST(AngleListTest, ACutAnywhereReadsTheSame) {
  const std::vector<std::string> tokens = {"0",     "90",    "-180",         "22.5",  "157.5", "337.5",
                                           "999",   "-90",   "3.201651E-06", "270",   "1.2345678",
                                           "12345678", "-0", "300",          "45",    "60"};
  std::string list;
  std::vector<double> expected;
  for (const std::string& token : tokens) {
    list += token + ", ";
    expected.push_back(ExpectedHeading(token));
  }
  list += "135]";
  std::vector<std::string> named = tokens;
  named.push_back("135");
  expected.push_back(135);
  for (size_t cut = 0; cut <= list.size(); ++cut) {
    ExpectSameBits(ReadInPieces(list, {cut}), expected, named, "cut at " + std::to_string(cut));
  }
  for (size_t first = 1; first + 1 < list.size(); first += 3) {
    ExpectSameBits(ReadInPieces(list, {first, first + 1}), expected, named,
                   "a piece of one byte at " + std::to_string(first));
  }
}

TEST(AngleListTest, ListsItCannotRead) {
  struct Case {
    std::string token;  // put among good numbers, far from either end
    LevelProblem problem;
    std::string shown;
  };
  const Case cases[] = {
      {"+90", LevelProblem::kAngleNotNumber, "+90"},
      {"090", LevelProblem::kAngleNotNumber, "090"},
      {"-090", LevelProblem::kAngleNotNumber, "-090"},
      {"00.5", LevelProblem::kAngleNotNumber, "00.5"},
      {"90.", LevelProblem::kAngleNotNumber, "90."},
      {".5", LevelProblem::kAngleNotNumber, ".5"},
      {"-", LevelProblem::kAngleNotNumber, "-"},
      {"--5", LevelProblem::kAngleNotNumber, "--5"},
      {"5-", LevelProblem::kAngleNotNumber, "5-"},
      {"1e", LevelProblem::kAngleNotNumber, "1e"},
      {"1e+", LevelProblem::kAngleNotNumber, "1e+"},
      {"1.5e-", LevelProblem::kAngleNotNumber, "1.5e-"},
      {"1.5.5", LevelProblem::kAngleNotNumber, "1.5.5"},
      {"1234567.5.", LevelProblem::kAngleNotNumber, "1234567.5."},
      {"9a", LevelProblem::kAngleNotNumber, "9a"},
      {"9:", LevelProblem::kAngleNotNumber, "9:"},
      {"12:30.5", LevelProblem::kAngleNotNumber, "12:30.5"},
      {"1/2", LevelProblem::kAngleNotNumber, "1/2"},
      {"0x10", LevelProblem::kAngleNotNumber, "0x10"},
      {"90\xC3\xA9", LevelProblem::kAngleNotNumber, "90\xC3\xA9"},
      {"9\x80", LevelProblem::kAngleNotNumber, "9\x80"},
      // Bytes that are no digit, after a number read before them.
      {std::string("9\0", 2), LevelProblem::kAngleNotNumber, std::string("9\0", 2)},
      {std::string("12345678\0", 9), LevelProblem::kAngleNotNumber, std::string("12345678\0", 9)},
      {"9 9", LevelProblem::kAngleMissingComma, "9"},
      {"90 0", LevelProblem::kAngleMissingComma, "0"},
      {"NaN", LevelProblem::kAngleNotNumber, "NaN"},
      {"\"90\"", LevelProblem::kAngleNotNumber, "\"90\""},
      {"1e400", LevelProblem::kAngleOutOfRange, "1e400"},
      {"-1.5E+309", LevelProblem::kAngleOutOfRange, "-1.5E+309"},
      {"90 180", LevelProblem::kAngleMissingComma, "180"},
      {"90\n180", LevelProblem::kAngleMissingComma, "180"},
      {"90,, 180", LevelProblem::kAngleStrayComma, ","},
  };
  const std::string good = "0, 90, 9, 180, 270, 45, 12345678, 135, 22.5, 157.5, -90, 300, ";
  for (const Case& c : cases) {
    for (const char* before : {"", "\n"}) {
      std::string list = good + "\n" + before + c.token + ", " + good + "0]";
      for (size_t step : {size_t{1}, size_t{7}, size_t{32}, list.size()}) {
        try {
          ReadInPieces(list, EveryStep(list.size(), step));
          ADD_FAILURE() << c.token << " was read";
        } catch (const LevelError& error) {
          std::string how = c.token + ", pieces of " + std::to_string(step);
          EXPECT_EQ(error.problem(), c.problem) << how;
          EXPECT_EQ(error.token(), c.shown) << how;
          const std::string& token = c.token;
          int64_t line = 2 + (*before ? 1 : 0) +
                         std::count(token.begin(), token.begin() + token.find(c.shown), '\n');
          EXPECT_EQ(error.line(), line) << how;
        }
      }
    }
  }
}

TEST(AngleListTest, HeadingsWithinOneTurn) {
  for (double degrees : {0.0, -0.0, 90.0, 359.99999999999994, 360.0, 720.0, 1e300, -1e-300, -1e-14, -90.0, -180.0,
                         -359.99999999999994, -360.0, -360.00000000000006, -720.0, -1e300}) {
    double r = std::fmod(degrees, 360);
    if (r < 0) r += 360;
    if (r == 360) r = 0;
    double heading = NormalizeHeading(degrees);
    EXPECT_EQ(std::memcmp(&heading, &r, sizeof r), 0) << degrees << " gave " << heading << ", not " << r;
  }
}

}  // namespace
}  // namespace tiletune
