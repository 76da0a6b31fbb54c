#include "level/level_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/int32_text.h"
#include "level/level_error.h"
#include "level/level_pass.h"
#include "level/level_reader.h"
#include "level/member_keys.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "platform/number_text.h"
#include "string_streams.h"

namespace tiletune {
namespace {

// Logs what the scanner reports, with member texts and floor numbers
// spelled out.
class Recorder : public LevelScanner::Listener {
 public:
  void OnLetterTiles(std::string_view letters) override { tiles += letters; }
  void OnAngleTiles(std::span<const double> headings) override {
    for (double heading : headings) angles.push_back(heading);
  }
  void OnMember(uint64_t open, uint64_t close, std::optional<int32_t> floor, uint64_t floor_start,
                uint64_t floor_end) override {
    std::string entry = level.substr(open, close - open + 1);
    if (floor) entry += " @" + std::to_string(*floor) + " [" + level.substr(floor_start, floor_end - floor_start) + "]";
    log.push_back(entry);
  }
  void OnSettingsBpm(double bpm) override { log.push_back("bpm: " + std::to_string(bpm)); }
  // The bracket and the rest of its line, from the whole level: the rest
  // may not have been read yet.
  void OnActionsEnd(uint64_t bracket) override {
    std::string_view rest = std::string_view(level).substr(bracket);
    log.push_back("end: " + std::string(rest.substr(0, rest.find('\n'))));
  }

  // Must hold the very bytes being scanned, a leading byte order mark included, or the reported
  // offsets cut out the wrong text.
  std::string level;
  std::string tiles;
  std::vector<double> angles;
  std::vector<std::string> log;
};

// Scans `level` read `piece` bytes at a time, keeping what the scanner asks
// to keep, as the copy does.
Recorder Scan(const std::string& level, size_t piece = SIZE_MAX, LevelScanner* scanner_out = nullptr,
             bool portable = false) {
  Recorder recorder;
  recorder.level = level;
  testing::StringSource source(level);
  LevelReader reader(source, std::min(piece, std::max<size_t>(level.size(), 1)));
  if (portable) reader.scanner().UsePortableForms();
  while (reader.Advance(std::min(reader.scanned(), reader.scanner().held_from()), recorder)) {
  }
  reader.scanner().Finish();
  if (scanner_out != nullptr) *scanner_out = reader.scanner();
  return recorder;
}

// Block boundaries are where a streaming reader goes wrong: every test
// reads its levels in pieces of these sizes too.
constexpr size_t kPieces[] = {1, 2, 3, 7, 64, SIZE_MAX};

TEST(LevelScannerTest, FindsThePathAndTheMembersInEveryLayout) {
  struct Case {
    const char* name;
    std::string level;
    std::string tiles;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"classic", "\xEF\xBB\xBF{\n\t\"pathData\": \"RU!L\", \n\t\"actions\":\n\t[\n\t\t{ \"floor\": 2, \"eventType\": "
                  "\"Twirl\" },\n\t\t{ \"floor\": 3, \"eventType\": \"Twirl\" }\n\t]\n}\n",
       "RU!L",
       {"{ \"floor\": 2, \"eventType\": \"Twirl\" } @2 [2]", "{ \"floor\": 3, \"eventType\": \"Twirl\" } @3 [3]",
        "end: ]"}},
      {"compact", "{\n  \"pathData\": \"RR\",\n  \"actions\": [\n    {\"floor\":1,\"eventType\":\"Twirl\"},\n  ],\n}\n",
       "RR", {"{\"floor\":1,\"eventType\":\"Twirl\"} @1 [1]", "end: ],"}},
      {"one line", "{\"pathData\": \"R\", \"actions\": [{\"floor\": 5}], \"decorations\": [{\"floor\": 6}]}", "R",
       {"{\"floor\": 5} @5 [5]", "end: ], \"decorations\": [{\"floor\": 6}]}"}},
      {"keys and colons on lines of their own", "{\n\"pathData\"\n :\n \"RD\",\n\"actions\"\n:\n[\n{\"floor\" : 7}\n]}", "RD",
       {"{\"floor\" : 7} @7 [7]", "end: ]}"}},
      {"nested floor keys and string values do not count",
       "{\"pathData\": \"R\", \"actions\": [{\"x\": {\"floor\": 1}, \"eventType\": \"floor\", \"floor\": 2}]}", "R",
       {"{\"x\": {\"floor\": 1}, \"eventType\": \"floor\", \"floor\": 2} @2 [2]", "end: ]}"}},
      {"only the first floor key", "{\"pathData\": \"R\", \"actions\": [{\"floor\": \"3\", \"floor\": 4}]}", "R",
       {"{\"floor\": \"3\", \"floor\": 4}", "end: ]}"}},
      {"strings hold brackets, braces and quotes",
       "{\"pathData\": \"R\\\"]}\", \"actions\": [{\"s\": \"]}[{\\\"\\\\\", \"floor\": 1}]}", "R\\\"]}",
       {"{\"s\": \"]}[{\\\"\\\\\", \"floor\": 1} @1 [1]", "end: ]}"}},
      {"a stray brace ends the array", "{\"pathData\": \"R\", \"actions\": [{\"floor\": 1}}, \"x\": [{\"floor\": 2}]}", "R",
       {"{\"floor\": 1} @1 [1]", "end: }, \"x\": [{\"floor\": 2}]}"}},
      {"members without commas", "{\"pathData\": \"R\", \"actions\": [{\"floor\": 1} {\"floor\": 2}]}", "R",
       {"{\"floor\": 1} @1 [1]", "{\"floor\": 2} @2 [2]", "end: ]}"}},
      {"other values in the array are ignored", "{\"pathData\": \"R\", \"actions\": [1, \"a\", [{\"floor\": 3}]]}", "R",
       {"end: ]}"}},
      {"the first path key wins", "{\"angleData\": [90], \"pathData\": \"RR\", \"actions\": []}", "", {"end: ]}"}},
      {"keys inside values are not top-level", "{\"settings\": {\"pathData\": \"LL\"}, \"pathData\": \"U\"}", "U", {}},
      {"text before the object", "junk \"pathData\": \"LL\" {\"pathData\": \"U\"}", "U", {}},
      {"past its bpm, the settings object is passed over",
       "{\"settings\": {\"bpm\": 120, \"s\": \"}, \\\"pathData\\\": [\", \"bpm\": 90, \"y\": {\"z\": [1]}}, "
       "\"pathData\": \"U\", \"actions\": []}",
       "U", {"bpm: 120.000000", "end: ]}"}},
      {"values inside the top level are passed over, whatever their strings hold",
       "{\"decorations\": [{\"s\": \"]}\\\"pathData\\\": [\", \"a\": [[{}], \"\\\\\"]}, \\ 5], "
       "\"settings\": {\"x\": {\"bpm\": 9, \"y\": \"}\"}, \"bpm\": 7}, \"pathData\": \"U\", "
       "\"actions\": [{\"floor\": 1}], \"more\": {\"pathData\": \"LL\", \"actions\": [{\"floor\": 2}]}}",
       "U", {"bpm: 7.000000", "{\"floor\": 1} @1 [1]", "end: ], \"more\": {\"pathData\": \"LL\", \"actions\": [{\"floor\": 2}]}}"}},
  };
  for (const auto& c : cases) {
    for (size_t piece : kPieces) {
      Recorder r = Scan(c.level, piece);
      EXPECT_EQ(r.tiles, c.tiles) << c.name << ", pieces of " << piece;
      EXPECT_EQ(r.log, c.log) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(LevelScannerTest, FloorValues) {
  struct Case {
    const char* value;
    std::optional<int32_t> floor;
  };
  const Case cases[] = {
      {"3", 3},           {"05", 5},           {"-2", -2},         {"0", 0},
      {"2147483647", 2147483647},              {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},            {"99999999999", std::nullopt},
      {"3.0", std::nullopt},                   {"1e2", std::nullopt},
      {"\"3\"", std::nullopt},                 {"-", std::nullopt},
      {"null", std::nullopt},                  {"3x", std::nullopt},
      {"999999999", 999999999},                {"1234567890", 1234567890},
      {"7 ", 7},
  };
  // Compact, and spaced as levels write it (read by a quicker way).
  const std::pair<const char*, const char*> layouts[] = {{"{\"floor\": ", "}"},
                                                         {"{ \"floor\": ", ", \"eventType\": \"Twirl\" }"}};
  for (const auto& c : cases) {
    for (auto [before, after] : layouts) {
      std::string member = std::string(before) + c.value + after;
      for (size_t piece : kPieces) {
        Recorder r = Scan("{\"pathData\": \"R\", \"actions\": [" + member + "]}", piece);
        ASSERT_EQ(r.log.size(), 2u) << c.value;
        std::string value = std::string(c.value).substr(0, std::string(c.value).find(' '));
        std::string expected = member;
        if (c.floor) expected += " @" + std::to_string(*c.floor) + " [" + value + "]";
        EXPECT_EQ(r.log[0], expected) << member << ", pieces of " << piece;
      }
    }
  }
}

// Headings are brought into the range from 0 up to but not including 360: -90 becomes 270, 450
// becomes 90 and 360 becomes 0. The exception is 999, which comes out as kMidspinHeading however
// it is spelled, 9.99e2 and 9990e-1 included. Numbers too small for a double read as zero, and one
// trailing comma is allowed.
TEST(LevelScannerTest, AngleLists) {
  struct Case {
    const char* list;
    std::vector<double> headings;
  };
  const Case cases[] = {
      {"[0, 90, 999, 180]", {0, 90, kMidspinHeading, 180}},
      {"[999.0, 9.99e2, 9990e-1]", {kMidspinHeading, kMidspinHeading, kMidspinHeading}},
      {"[-90, 450, -720, 360, 12.5]", {270, 90, 0, 0, 12.5}},
      {"[3.201651E-06, 1e-400, -1e-400]", {3.201651E-06, 0, 0}},
      {"[\n  0,\n  90,\n]", {0, 90}},
      {"[]", {}},
      {"[ ]", {}},
  };
  for (const auto& c : cases) {
    for (size_t piece : kPieces) {
      Recorder r = Scan(std::string("{\"angleData\": ") + c.list + ", \"actions\": []}", piece);
      // This comparison takes -0.0 and 0.0 as equal, so the sign of a zero is not checked here;
      // the test of plain decimals compares the bits.
      EXPECT_EQ(r.angles, c.headings) << c.list << ", pieces of " << piece;
      // The single entry is the end of the empty actions array, which shows that scanning went on
      // correctly after the list.
      EXPECT_EQ(r.log.size(), 1u) << c.list;
    }
  }
}

// Plain decimals and exponent forms are read by a shortcut of their own; it
// must give the very doubles the general reading gives, to the last bit,
// near and past the longest form and the largest power it takes.
TEST(LevelScannerTest, PlainDecimalsReadAsAnyNumber) {
  std::mt19937_64 random(5);
  std::string list = "[";
  std::vector<double> expected;
  for (int i = 0; i < 20000; ++i) {
    std::string token = random() % 2 ? "-" : "";
    int whole_digits = 1 + static_cast<int>(random() % 9);
    token += static_cast<char>('1' + random() % 9);
    for (int d = 1; d < whole_digits; ++d) token += static_cast<char>('0' + random() % 10);
    if (random() % 8 == 0) token = token.substr(0, token.size() - whole_digits) + "0";
    if (random() % 4 != 0) {
      token += '.';
      int decimals = 1 + static_cast<int>(random() % 12);
      for (int d = 0; d < decimals; ++d) token += static_cast<char>('0' + random() % 10);
    }
    if (random() % 3 == 0) {
      static const char* const kMarks[] = {"e", "E", "e-", "E-", "e+", "E-0"};
      token += kMarks[random() % 6] + std::to_string(random() % 40);
    }
    double value = *ParseDouble(token);
    expected.push_back(value == kMidspinHeading ? kMidspinHeading : NormalizeHeading(value));
    list += token + (i % 7 == 0 ? ",\n" : ", ");
  }
  list += "999, 999.0, -0, -0.0, 0.1, 359.99999999999994, 3.201651E-06, 1e22, 1e-22, 123456789012345e-22, "
          "9.99e2, 1E0, 0e-5]";
  for (double value : {kMidspinHeading, kMidspinHeading, -0.0, -0.0, 0.1, 359.99999999999994, 3.201651E-06,
                       NormalizeHeading(1e22), 1e-22, 123456789012345e-22, kMidspinHeading, 1.0, 0.0}) {
    expected.push_back(value);
  }
  for (size_t piece : {size_t{7}, SIZE_MAX}) {
    Recorder r = Scan("{\"angleData\": " + list + ", \"actions\": []}", piece);
    ASSERT_EQ(r.angles.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      ASSERT_EQ(std::memcmp(&r.angles[k], &expected[k], sizeof(double)), 0) << k << ": " << r.angles[k];
    }
  }
}

// The token is the offending text as written, quotes or brackets included, and lines count from 1.
// When the input ends too soon the token is empty and the line is the one where the text stops. A
// pathData key with no value at all counts as an unterminated path.
TEST(LevelScannerTest, PathsItCannotRead) {
  struct Case {
    const char* level;
    LevelProblem problem;
    const char* token;
    int64_t line;
  };
  const Case cases[] = {
      {"{\"angleData\": [0, +90]}", LevelProblem::kAngleNotNumber, "+90", 1},
      {"{\"angleData\": [0, 090]}", LevelProblem::kAngleNotNumber, "090", 1},
      {"{\"angleData\": [0, 90.]}", LevelProblem::kAngleNotNumber, "90.", 1},
      {"{\"angleData\": [0, .5]}", LevelProblem::kAngleNotNumber, ".5", 1},
      {"{\"angleData\": [0, 1e]}", LevelProblem::kAngleNotNumber, "1e", 1},
      {"{\"angleData\": [0, \"a\"]}", LevelProblem::kAngleNotNumber, "\"a\"", 1},
      {"{\"angleData\": [0, NaN]}", LevelProblem::kAngleNotNumber, "NaN", 1},
      {"{\"angleData\": [0,\n90 180]}", LevelProblem::kAngleMissingComma, "180", 2},
      {"{\"angleData\": [0,, 90]}", LevelProblem::kAngleStrayComma, ",", 1},
      {"{\"angleData\": [,]}", LevelProblem::kAngleStrayComma, ",", 1},
      {"{\"angleData\": [0, 1e400]}", LevelProblem::kAngleOutOfRange, "1e400", 1},
      {"{\"angleData\": \"RR\"}", LevelProblem::kAnglesNotList, "\"RR\"", 1},
      {"{\"pathData\": [0]}", LevelProblem::kPathNotString, "[0]", 1},
      {"{\"pathData\": null}", LevelProblem::kPathNotString, "null", 1},
      {"{\"pathData\": \"RRR", LevelProblem::kPathUnterminated, "", 1},
      {"{\"angleData\": [0,\n90", LevelProblem::kAnglesUnterminated, "", 2},
      {"{\"pathData\":", LevelProblem::kPathUnterminated, "", 1},
  };
  for (const auto& c : cases) {
    for (size_t piece : kPieces) {
      try {
        Scan(c.level, piece);
        // Reached only when no LevelError was thrown; it records the failure and lets the
        // remaining cases run.
        ADD_FAILURE() << c.level << " was read";
      } catch (const LevelError& error) {
        EXPECT_EQ(error.problem(), c.problem) << c.level << ", pieces of " << piece;
        EXPECT_EQ(error.token(), c.token) << c.level << ", pieces of " << piece;
        EXPECT_EQ(error.line(), c.line) << c.level << ", pieces of " << piece;
      }
    }
  }
}

// What would keep a reader busy for ever, or make it read one token again
// with every block, is refused at once: a number longer than any number
// can be (in the path or as a floor), and a file whose object does not
// begin near its start. A file with no object at all, or no byte, is no
// level either.
TEST(LevelScannerTest, EndlessTokensAndLateObjectsAreRefused) {
  struct Case {
    const char* name;
    std::string level;
    LevelProblem problem;
  };
  // One digit more than the longest number allowed. The same bound holds for a bare word in a
  // floor's place: a short one such as 3x merely leaves the member without a floor, but an
  // overlong one is an error.
  const std::string digits(kLongestNumber + 1, '1');
  const Case cases[] = {
      {"a long angle", "{\"angleData\": [0, " + digits + "], \"actions\": []}", LevelProblem::kNumberTooLong},
      {"a long floor", "{\"pathData\": \"R\", \"actions\": [{\"floor\": " + digits + "}]}",
       LevelProblem::kNumberTooLong},
      {"a long bare floor", "{\"pathData\": \"R\", \"actions\": [{\"floor\": t" + digits + "}]}",
       LevelProblem::kNumberTooLong},
      {"64 KiB of blanks first", std::string(kLongestBeforeObject, ' ') + "{\"pathData\": \"R\"}",
       LevelProblem::kNoObject},
      {"a NUL byte first", std::string("\0{\"pathData\": \"R\"}", 17), LevelProblem::kNoObject},
      {"a text without an object", "pathData: R\n", LevelProblem::kNoObject},
      {"an empty file", "", LevelProblem::kEmptyFile},
  };
  for (const auto& c : cases) {
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, SIZE_MAX}) {
      try {
        Scan(c.level, piece);
        ADD_FAILURE() << c.name << " was read";
      } catch (const LevelError& error) {
        EXPECT_EQ(error.problem(), c.problem) << c.name << ", pieces of " << piece;
      }
    }
  }
  // Just inside the bounds: read as ever.
  const std::string number = "0." + std::string(kLongestNumber - 2, '5');
  // The number is exactly kLongestNumber characters long, counting the "0.", and must still be
  // read and rounded correctly.
  EXPECT_EQ(Scan("{\"angleData\": [" + number + "]}", 3).angles, std::vector<double>{0.5555555555555556});
  // The byte order mark counts towards the bound: 3 bytes and kLongestBeforeObject - 4 line feeds
  // put the brace at offset kLongestBeforeObject - 1, the last one accepted. The 64 KiB case above
  // puts it one further and is refused.
  EXPECT_EQ(Scan("\xEF\xBB\xBF" + std::string(kLongestBeforeObject - 4, '\n') + "{\"pathData\": \"RL\"}", 5).tiles, "RL");
}

// An angle list's number as long as one may be, over and over, streams in
// linear time: at 256 MB, far more than any block, it is refused at once.
TEST(LevelScannerTest, AnEndlessNumberIsRefusedWithoutReadingOn) {
  class EndlessNumber : public ByteSource {
   public:
    size_t Read(char* buffer, size_t size) override {
      static constexpr std::string_view kStart = "{\"angleData\": [1";
      size_t n = 0;
      for (; n < size && given_ < kStart.size(); ++n) buffer[n] = kStart[given_++];
      std::memset(buffer + n, '1', size - n);
      given_ += size - n;
      return size;
    }
    size_t given_ = 0;
  } endless;
  Path summary(/*keep_tiles=*/false);
  try {
    ReadLevelPath(endless, summary);
    ADD_FAILURE() << "read";
  } catch (const LevelError& error) {
    EXPECT_EQ(error.problem(), LevelProblem::kNumberTooLong);
  }
  EXPECT_LT(endless.given_, size_t{1} << 20);
}

TEST(LevelScannerTest, FactsForTheWarnings) {
  struct Case {
    const char* level;
    bool path_found, path_after_actions, actions_found, actions_closed;
  };
  const Case cases[] = {
      {"{\"pathData\": \"R\", \"actions\": []}", true, false, true, true},
      {"{\"actions\": [], \"pathData\": \"R\"}", false, true, true, true},
      {"{\"pathData\": \"R\"}", true, false, false, false},
      {"{\"pathData\": \"R\", \"actions\": [{\"floor\": 1}", true, false, true, false},
      {"{\"actions\": null, \"pathData\": \"R\"}", true, false, false, false},
      {"{\"actions\": [], \"decorations\": [{\"pathData\": \"R\", \"s\": \"]]\"}], \"pathData\": \"R\"}", false, true, true,
       true},
  };
  for (const auto& c : cases) {
    LevelScanner scanner;
    Scan(c.level, 3, &scanner);
    const LevelFacts& facts = scanner.facts();
    EXPECT_EQ(facts.path_found, c.path_found) << c.level;
    EXPECT_EQ(facts.path_after_actions, c.path_after_actions) << c.level;
    EXPECT_EQ(facts.actions_found, c.actions_found) << c.level;
    EXPECT_EQ(facts.actions_closed, c.actions_closed) << c.level;
  }
}

// Members whose floor comes first are passed over 64 bytes at a time;
// wherever the brackets, quotes and backslashes fall, within a block or
// across blocks, each member must end where a byte-by-byte reading ends it.
// (A level may hold a backslash outside a string, which the masks alone
// would take for an escape.)
TEST(LevelScannerTest, MembersEndWhereTheirBracesDo) {
  std::mt19937 random(11);
  // Each piece closes its own strings and brackets, so whatever the mix, the brace added last is
  // the one that ends the member. In the long runs, 37 backslashes are an odd count and escape the
  // quote after them, while 70 are even and let it close the string. A lone backslash may land
  // right before "]}": that quote must still open a string, or the bracket inside would count.
  const std::string pieces[] = {"\"a\"", "\"]}\"", "\"[{\"", "\"\\\"\"", "\"\\\\\"", "\"y_Y\"", "[1, 2]", "{\"k\": [\"}\"]}",
                                "12", "true", " ", ", ", ": ", "\"x\\\\\\\"]\"",
                                // Runs of backslashes that end in blocks after they start, and a
                                // backslash outside a string, which escapes nothing there.
                                "\"" + std::string(36, '\\') + "\\\"]\"", "\"" + std::string(70, '\\') + "\"", "\\", "\\\\"};
  for (int round = 0; round < 300; ++round) {
    std::string line = "{\"pathData\": \"R\", \"actions\": [";
    std::vector<std::string> members;
    int count = 1 + static_cast<int>(random() % 4);
    for (int m = 0; m < count; ++m) {
      // The floor comes first so that the rest of the member is skipped in bulk.
      std::string member = "{\"floor\": " + std::to_string(m) + ", ";
      int parts = static_cast<int>(random() % 40);
      for (int p = 0; p < parts; ++p) member += pieces[random() % std::size(pieces)];
      member += "}";
      members.push_back(member + " @" + std::to_string(m) + " [" + std::to_string(m) + "]");
      line += member + (m + 1 < count ? ", " : "");
    }
    line += "]}";
    members.push_back("end: ]}");
    // Comparing the whole log also catches a member that ends too early or runs on into the next
    // one, since later entries would then shift or change.
    for (size_t piece : kPieces) EXPECT_EQ(Scan(line, piece).log, members) << line << ", pieces of " << piece;
  }
}

}  // namespace
}  // namespace tiletune

namespace tiletune {
namespace {

// Random members of every shape the walk over the actions array meets: as
// levels write them, keys in another order, compact, nested objects and
// arrays, brackets and escapes inside strings, backslashes outside them,
// values that are not objects, LF and CR LF line ends.
std::string RandomMember(std::mt19937& random) {
  static const char* const kStrings[] = {"\"Twirl\"", "\"a ] } [ {\"", "\"q \\\" \\\\\"", "\"\\\\\"", "\"\"",
                                         "\"floor\"", "\"}\\\\\\\"]\"",
                                         "\"longer than a key, \\\" a quote, \\\\ a backslash, ] } [ {, \\\\\\\"\""};
  auto value = [&](int depth, auto& self) -> std::string {
    switch (random() % (depth > 2 ? 3 : 6)) {
      case 0: return std::to_string(random() % 1000);
      case 1: return kStrings[random() % std::size(kStrings)];
      case 2: return "-1.5e2";
      case 3: return "[" + self(depth + 1, self) + ", " + self(depth + 1, self) + "]";
      case 4: return "{\"floor\": " + self(depth + 1, self) + "}";
      default: return "{ \"k\": " + self(depth + 1, self) + " }";
    }
  };
  const std::string floor = std::to_string(random() % 100000);
  switch (random() % 8) {
    case 0: return "{ \"floor\": " + floor + ", \"eventType\": \"Twirl\" }";
    case 1: return "{ \"floor\": " + floor + ", \"eventType\": \"AddText\", \"text\": " + value(0, value) + " }";
    case 2: return "{\"floor\":" + floor + ",\"x\":" + value(0, value) + "}";
    case 3: return "{ \"eventType\": " + value(0, value) + ", \"floor\": " + floor + " }";
    case 4: return "{ \"a\": " + value(0, value) + ", \"floor\": " + value(0, value) + " }";
    case 5: return "{ \"floor\": " + floor + ", \\\"s\": \"]\" }";  // a backslash outside strings escapes nothing
    case 6: return value(0, value);
    default: return "{ \"floor\": " + floor + ", \"list\": [" + value(0, value) + "], \"o\": {\"floor\": 1} }";
  }
}

// Each member from its brace to its matching brace and its first own
// "floor" key, as the member's own key reader finds them.
std::vector<std::string> ExpectedMembers(const std::vector<std::string>& members) {
  std::vector<std::string> log;
  for (const std::string& member : members) {
    if (member[0] != '{') continue;
    std::string entry = member;
    std::optional<std::string_view> floor = OwnValue(member, "floor");
    if (floor && !floor->empty() && floor->front() != '"' && floor->front() != '{' && floor->front() != '[') {
      if (std::optional<int32_t> n = ParseInt32(*floor, false)) {
        entry += " @" + std::to_string(*n) + " [" + std::string(*floor) + "]";
      }
    }
    log.push_back(entry);
  }
  return log;
}

TEST(LevelScannerTest, RandomLevelsReadAlikeAtEveryBlockSize) {
  std::mt19937 random(17);
  for (int round = 0; round < 150; ++round) {
    const char* line_end = round % 2 == 0 ? "\n" : "\r\n";
    // Some levels long, nearly every member written the usual way, so that
    // the walk marks long runs of blocks and is handed back in their midst.
    const bool long_level = round % 5 == 0;
    std::vector<std::string> members(long_level ? 300 + random() % 300 : random() % 40);
    std::string level =
        std::string("{") + line_end + "\t\"artist\": \"a name \\\"quoted\\\" \\\\ and long enough\"," + line_end +
        "\t\"pathData\": \"RUL\"," + line_end + "\t\"actions\":" + line_end + "\t[" + line_end;
    for (size_t k = 0; k < members.size(); ++k) {
      members[k] = long_level && random() % 16 != 0
                       ? "{ \"floor\": " + std::to_string(random() % 100000) + ", \"eventType\": \"Twirl\" }"
                       : RandomMember(random);
      level += "\t\t" + members[k] + (k + 1 < members.size() ? "," : "") + line_end;
    }
    level += std::string("\t]") + line_end + "}" + line_end;
    std::vector<std::string> expected = ExpectedMembers(members);
    expected.push_back("end: ]" + std::string(line_end[0] == '\r' ? "\r" : ""));
    for (size_t piece : kPieces) {
      // Both walks, whichever this processor would choose.
      for (bool portable : {false, true}) {
        Recorder r = Scan(level, piece, nullptr, portable);
        ASSERT_EQ(r.log, expected) << "round " << round << ", pieces of " << piece << (portable ? ", portable" : "")
                                   << "\n" << level;
      }
    }
  }
}


// Everything the scanner tells, by offset: each call of the listener, and
// where the reading stands after each block.
class OffsetLog : public LevelScanner::Listener {
 public:
  explicit OffsetLog(const LevelScanner& scanner) : scanner_(scanner) {}
  void OnLetterTiles(std::string_view letters) override { log.push_back("tiles " + std::string(letters)); }
  void OnAngleTiles(std::span<const double> headings) override {
    log.push_back("angles " + std::to_string(headings.size()));
  }
  void OnMember(uint64_t open, uint64_t close, std::optional<int32_t> floor, uint64_t floor_start,
                uint64_t floor_end) override {
    log.push_back("member " + std::to_string(open) + " " + std::to_string(close) + " " +
                  (floor ? std::to_string(*floor) : "none") + " " + std::to_string(floor_start) + " " +
                  std::to_string(floor_end) + (scanner_.member_floor_first() ? " first" : ""));
  }
  void OnActionsEnd(uint64_t bracket) override { log.push_back("end " + std::to_string(bracket)); }
  void OnSettingsBpm(double bpm) override { log.push_back("bpm " + std::to_string(bpm)); }

  std::vector<std::string> log;

 private:
  const LevelScanner& scanner_;
};

// How a caller has the scanner read: everything, only the members on some
// floors (with the speed events or without), or the path alone.
enum class Reading { kAll, kSomeFloors, kSomeFloorsAndSpeed, kPathOnly };

std::vector<std::string> ScanOffsets(const std::string& level, size_t piece, Reading reading,
                                     const std::vector<uint8_t>& floors, bool portable) {
  testing::StringSource source(level);
  LevelReader reader(source, std::min(piece, std::max<size_t>(level.size(), 1)));
  LevelScanner& scanner = reader.scanner();
  if (portable) scanner.UsePortableForms();
  if (reading == Reading::kSomeFloors || reading == Reading::kSomeFloorsAndSpeed) {
    scanner.ReportOnlyMembersOn(&floors, reading == Reading::kSomeFloorsAndSpeed);
  }
  if (reading == Reading::kPathOnly) scanner.LookForPathOnly();
  OffsetLog log(scanner);
  try {
    while (reader.Advance(std::min(reader.scanned(), scanner.held_from()), log)) {
      log.log.push_back("at " + std::to_string(reader.scanned()) + " held " + std::to_string(scanner.held_from()) +
                        (scanner.at_array_level() ? " between members" : ""));
    }
    scanner.Finish();
  } catch (const LevelError& error) {
    log.log.push_back("refused " + std::to_string(static_cast<int>(error.problem())));
  }
  const LevelFacts& facts = scanner.facts();
  log.log.push_back(std::string("facts") + (facts.path_found ? " path" : "") +
                    (facts.path_after_actions ? " path-after" : "") + (facts.actions_found ? " actions" : "") +
                    (facts.actions_closed ? " closed" : "") + (facts.object_closed ? " whole" : ""));
  return log.log;
}

// A string long enough to cross a block of the masks, with escapes and
// brackets anywhere in it.
std::string RandomLongString(std::mt19937& random) {
  static const char* const kBits[] = {"x", "\\\"", "\\\\", "]", "}", "[", "{", ",", ":", " ", "\\n", "\\u0041"};
  std::string text = "\"";
  for (size_t n = random() % 150; n > 0; --n) text += kBits[random() % std::size(kBits)];
  return text + "\"";
}

// The walk over the actions array is compiled twice, once for every
// processor and once for AVX2 (where it runs): both must report the very
// same offsets, floors and facts, in every reading, at every block size.
// Where this processor lacks AVX2 both are the portable one.
TEST(LevelScannerTest, BothFormsOfTheWalkReportTheSame) {
  std::mt19937 random(29);
  std::vector<uint8_t> floors(100001);
  for (uint8_t& marked : floors) marked = random() % 8 == 0;
  const Reading readings[] = {Reading::kAll, Reading::kSomeFloors, Reading::kSomeFloorsAndSpeed, Reading::kPathOnly};
  for (int round = 0; round < 60; ++round) {
    const char* line_end = round % 3 == 0 ? "\r\n" : "\n";
    std::string level = std::string("{") + line_end + "\t\"settings\": {\"title\": " + RandomLongString(random) +
                        ", \"bpm\": " + std::to_string(60 + random() % 200) + "}," + line_end;
    level += round % 4 == 1 ? "\t\"angleData\": [0, 90, 999, 180.5]," : "\t\"pathData\": \"RU!L\",";
    level += std::string(line_end) + "\t\"actions\":" + line_end + "\t[" + line_end;
    size_t count = random() % 40;
    for (size_t k = 0; k < count; ++k) {
      std::string member;
      switch (random() % 4) {
        case 0:
          member = "{ \"floor\": " + std::to_string(random() % 100000) +
                   ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 120 }";
          break;
        case 1:
          member = "{ \"floor\": " + std::to_string(random() % 100000) + ", \"eventType\": \"AddText\", \"text\": " +
                   RandomLongString(random) + ", \"list\": [[1, [2, " + RandomLongString(random) + "]], {}] }";
          break;
        default:
          member = RandomMember(random);
      }
      level += "\t\t" + member + (k + 1 < count ? "," : "") + line_end;
    }
    level += std::string("\t]") + (round % 5 == 2 ? "," + std::string(line_end) + "\t\"decorations\": [{\"floor\": 3}]" : "") +
             line_end + "}" + line_end;
    for (Reading reading : readings) {
      for (size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}, SIZE_MAX}) {
        std::vector<std::string> fast = ScanOffsets(level, piece, reading, floors, /*portable=*/false);
        std::vector<std::string> portable = ScanOffsets(level, piece, reading, floors, /*portable=*/true);
        ASSERT_EQ(fast, portable) << "round " << round << ", reading " << static_cast<int>(reading) << ", pieces of "
                                  << piece << "\n" << level;
      }
    }
  }
}

}  // namespace
}  // namespace tiletune
