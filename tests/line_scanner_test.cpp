/*
 * Passes lines one by one to a single LineScanner and checks three results: the kind given to each
 * line, the path it stored, and the tiles it handed to the capture hook. The scanner keeps state
 * between lines, so the order of the lines in a case is part of the case. Path and hook must
 * agree, since both stand for the same tiles.
 */
#include "scan/line_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiletune {
namespace {

class RecordingHook : public LineScanner::CaptureHook {
 public:
  // Appending joins the pieces, so the tests do not depend on how many calls a path is handed over
  // in.
  void OnCapture(std::string_view tiles) override { captured.append(tiles); }
  std::string captured;
};

struct ScanResult {
  std::string path;
  std::string captured;  // what the hook saw
  std::vector<LineKind> kinds;
};

ScanResult ScanLines(const std::vector<std::string>& lines) {
  LineScanner scanner;
  RecordingHook hook;
  ScanResult result;
  for (const auto& line : lines) result.kinds.push_back(scanner.Scan(line, hook));
  result.path = scanner.path();
  result.captured = hook.captured;
  return result;
}

TEST(LineScannerTest, CapturesPathTiles) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string path;
  };
  // The value is taken from 12 characters after the key's first quote to the end of the line,
  // without quotes, commas and spaces. In "pathDa": "RU" that place is already the U, so the R is
  // lost. A bare "pathData": has only 11 characters, which gives an empty path, and the path line
  // after it no longer counts.
  const std::vector<Case> cases = {
      {"ordinary path line", {"{", "\t\"pathData\": \"RRUL\", "}, "RRUL"},
       {"tab after the value is a tile", {"\t\"pathData\": \"RRUL\"\t, "}, "RRUL\t"},
      {"specials and midspins", {"\"pathData\": \"R5!8L\","}, "R5!8L"},
      {"only the first path line counts", {"\"pathData\": \"RU\",", "\"pathData\": \"LL\","}, "RU"},
      {"key without value ends the line", {"\"pathData\":", "\"pathData\": \"RR\""}, ""},
      {"short key: the character 12 after the quote is taken as it stands",
       {"\"pathDa\": \"RU\""}, "U"},
      {"text after the value is captured", {"\"pathData\": \"RU\", \"x\": 1"}, "RUx:1"},
      {"no path line", {"{", "}"}, ""},
  };
  for (const auto& c : cases) {
    ScanResult r = ScanLines(c.lines);
    EXPECT_EQ(r.path, c.path) << c.name;
    EXPECT_EQ(r.captured, c.path) << c.name;
  }
}

// Long path lines, with a quote, comma or space at every place around the
// sixteen-character steps of the search for them.
TEST(LineScannerTest, CapturesLongPathsAroundSkippedCharacters) {
  for (char skipped : {'"', ',', ' '}) {
    for (size_t at = 0; at < 40; ++at) {
      std::string tiles(40, 'R');
      // The repeating pattern makes neighbours differ, so a lost, doubled or shifted tile changes
      // the result; forty tiles reach past two whole steps of sixteen.
      for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = "RULD"[i % 4];
      std::string expected = tiles;
      tiles[at] = skipped;
      expected.erase(at, 1);
      ScanResult r = ScanLines({"\t\"pathData\": \"" + tiles + "\", "});
      EXPECT_EQ(r.path, expected) << "'" << skipped << "' at " << at;
      EXPECT_EQ(r.captured, expected) << "'" << skipped << "' at " << at;
    }
  }
}

TEST(LineScannerTest, FollowsTheActionsSection) {
  using K = LineKind;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<LineKind> kinds;
  };
  // Three things must come in order, each on a line of its own: the path line, the header, then a
  // line with the opening bracket. From there lines are kAction, except that a ] at position 1
  // gives kClosing. Closing does not leave the section: the } after it is kAction again, and a
  // second "\t]" is kClosing too. The last case shows how little is matched, since "p and "ac are
  // enough for the first two.
  const std::vector<Case> cases = {
      {"typical",
       {"\"pathData\": \"RR\",", "\"actions\":", "[", "\t\t{ \"floor\": 1 },", "\t]", "}"},
       {K::kCapture, K::kOutside, K::kOutside, K::kAction, K::kClosing, K::kAction}},
      {"header and bracket on one line wait for a later bracket",
       {"\"pathData\": \"R\",", "\"actions\": [", "x", "\t]", "[", "\t]"},
       {K::kCapture, K::kOutside, K::kOutside, K::kOutside, K::kOutside, K::kClosing}},
      {"bracket at position 0 is an action line",
       {"\"pathData\": \"R\",", "\"ac\"", "[", "]", " ]", "\t]"},
       {K::kCapture, K::kOutside, K::kOutside, K::kAction, K::kClosing, K::kClosing}},
      {"header on the path line is not seen",
       {"\"pathData\": \"R\", \"actions\": [", "[", "\t]"},
       {K::kCapture, K::kOutside, K::kOutside}},
      {"lines before the path line are capture lines",
       {"\"ac\"", "[", "\"pathData\": \"R\""}, {K::kCapture, K::kCapture, K::kCapture}},
      {"empty and one-character lines in the section",
       {"\"p2345678901\"", "\"ac", "[[", "", "]", "\t]"},
       {K::kCapture, K::kOutside, K::kOutside, K::kAction, K::kAction, K::kClosing}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanLines(c.lines).kinds, c.kinds) << c.name;
}

}  // namespace
}  // namespace tiletune
