/*
 * Pins down how ReadFloorField takes a number out of a line, first with a table of fixed values
 * and offsets, then with 200,000 generated lines. The number starts eight characters past the
 * first f directly followed by an l and ends at the next comma; what lies between is folded as if
 * it were digits. In the second test FoldToComma decides both the value and whether there is one.
 */
#include "scan/floor_field.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tiletune {
namespace {

TEST(FloorFieldTest, ReadsTheNumberBeforeTheComma) {
  struct Case {
    const char* name;
    std::string line;
    bool has_field;
    int32_t value;
    // Offsets into the line: the number's first character and its comma. In "floor": 007, the f is
    // at 1, so they are 9 and 12. They are not compared when has_field is false.
    size_t start, end;
  };
  const std::vector<Case> cases = {
      {"ordinary", "\t\t{ \"floor\": 12, \"eventType\": \"Twirl\" },", true, 12, 13, 15},
      {"comma right at the start", "{ \"floor\": ,", true, 0, 11, 11},
      {"no space after the colon starts late", "{ \"floor\":12, x", true, 2, 11, 12},
      {"leading zeros", "\"floor\": 007,", true, 7, 9, 12},
      {"non-digits are folded", "\"floor\": 1a,", true, 10 + ('a' - '0'), 9, 11},
      {"first fl pair wins", "\"flag\": 1, \"floor\": 3,", true, 0, 9, 9},
      {"no fl pair", "\t\t{ \"x\": 1 },", false, 0, 0, 0},
      {"no comma", "\"floor\": 12 }", false, 0, 0, 0},
      {"number start past the end", "\"floor", false, 0, 0, 0},
      {"closing brace", "}", false, 0, 0, 0},
      {"largest value", "\"floor\": 2147483647,", true, 2147483647, 9, 19},
      {"value leaving the range", "\"floor\": 2147483648,", false, 0, 0, 0},
      {"many digits", "\"floor\": 99999999999999999999,", false, 0, 0, 0},
      {"high byte folds as negative", "\"floor\": \xff,", true, -1 - '0', 9, 10},
      {"key at the end of the near window", "012345678901234fl45678901,", true, 1, 23, 25},
      {"key just past it", "0123456789012345fl5678901234,", true, 1234, 24, 28},
      {"near window in a line of seventeen", "012345678901234fl", false, 0, 0, 0},
      {"key in a short line", "0123fl7890123,", true, 3, 12, 13},
      {"f at 15 and l at 16", "012345678901234f", false, 0, 0, 0},
      {"key far into the line", "\t\t{ \"eventType\": \"Twirl\", \"floor\": 40, }", true, 40, 35, 37},
      {"seven digits read at once", "\"floor\": 1234567, \"x\"", true, 1234567, 9, 16},
      {"eight digits, one by one", "\"floor\": 12345678, \"x\"", true, 12345678, 9, 17},
      {"digits and a colon", "\"floor\": 12:4, \"x\": 1", true, (12 * 10 + (':' - '0')) * 10 + 4, 9, 13},
  };
  for (const auto& c : cases) {
    auto field = ReadFloorField(c.line);
    ASSERT_EQ(field.has_value(), c.has_field) << c.name;
    if (!field) continue;
    EXPECT_EQ(field->value, c.value) << c.name;
    EXPECT_EQ(field->number_start, c.start) << c.name;
    EXPECT_EQ(field->number_end, c.end) << c.name;
  }
}

// The number folded one character at a time, the plain way.
std::optional<int32_t> FoldToComma(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (c == ',') return static_cast<int32_t>(value);
    // The cast makes bytes from 0x80 up negative whether or not char is signed: 0xff adds -1 - 48
    // = -49. A colon adds 10, so 12:4 folds to 1304.
    value = value * 10 + (static_cast<int8_t>(c) - '0');
    // Checked after every character, so value is within 32 bits before the next multiplication and
    // cannot overflow 64. 2147483648 is refused at its tenth digit, before its comma is reached.
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  }
  return std::nullopt;
}

// The key after text of any length that holds loose f and l characters,
// then numbers of every length up to and past eight characters, with
// digits, near-digits ("/" and ":" to "?"), high bytes and the comma at
// every place or missing.
TEST(FloorFieldTest, ReadsAsTheCharacterByCharacterFoldDoes) {
  const std::string alphabet = std::string("0123456789/:;?,") + "\x80\xff x";
  std::mt19937 random(7);
  for (int i = 0; i < 200'000; ++i) {
    std::string before;
    // The loose characters can form an fl of their own, which then counts as the key.
    for (size_t k = random() % 24; k > 0; --k) before += "f l\"{\t"[random() % 6];
    std::string number;
    for (size_t k = random() % 12; k > 0; --k) {
      // Mostly digits, as in real floors.
      number += random() % 4 != 0 ? char('0' + random() % 10) : alphabet[random() % alphabet.size()];
    }
    if (random() % 3 != 0) number += ",";
    std::string line = before + "\"floor\": " + number + std::string(random() % 10, ' ');
    // Searched for rather than computed from before, since an earlier fl moves the start. The key
    // itself holds one, so find always succeeds.
    size_t start = line.find("fl") + 8;
    auto field = ReadFloorField(line);
    auto expected = start < line.size() ? FoldToComma(std::string_view(line).substr(start)) : std::nullopt;
    ASSERT_EQ(field.has_value(), expected.has_value()) << line;
    if (!field) continue;
    EXPECT_EQ(field->value, *expected) << line;
    EXPECT_EQ(field->number_start, start) << line;
    EXPECT_EQ(line.find(',', start), field->number_end) << line;
  }
}

}  // namespace
}  // namespace tiletune
