#include "scan/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiletune {
namespace {

// Each line as its text plus "|" when it had a line end.
std::vector<std::string> ReadAll(const std::string& text, size_t block_size) {
  StringSource source(text);
  LineReader reader(source, block_size);
  std::vector<std::string> lines;
  Line line;
  while (reader.Next(&line)) lines.push_back(std::string(line.text) + (line.has_line_end ? "|" : ""));
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

TEST(LineReaderTest, SplitsLinesAndDropsOnlyTheCrOfCrLf) {
  const std::vector<ReaderCase> cases = {
      {"empty", "", {}},
      {"lf", "a\nb\n", {"a|", "b|"}},
      {"crlf", "a\r\nb\r\n", {"a|", "b|"}},
      {"mixed", "a\r\nb\nc\r\n", {"a|", "b|", "c|"}},
      {"no final line end", "a\nb", {"a|", "b"}},
      {"final cr without lf stays", "a\nb\r", {"a|", "b\r"}},
      {"lone cr inside stays", "a\rb\n", {"a\rb|"}},
      {"cr cr lf drops one", "a\r\r\n", {"a\r|"}},
      {"empty lines", "\n\r\n\n", {"|", "|", "|"}},
      {"nul is ordinary", std::string("a\0b\n", 4), {std::string("a\0b|", 4)}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1, 2, 3, 7, 1 << 20}) {
      EXPECT_EQ(ReadAll(c.input, block), c.lines) << c.name << ", block " << block;
    }
  }
}

TEST(LineReaderTest, ReadsLinesLongerThanAnyBlockWhole) {
  std::string long_line(250'000, 'x');
  long_line[99'999] = ']';
  long_line[100'000] = '"';
  auto lines = ReadAll("head\n" + long_line + "\r\ntail", 4096);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], long_line + "|");
  EXPECT_EQ(lines[2], "tail");
}

TEST(LineReaderTest, CrAndLfSplitAcrossBlocks) {
  // The CR is the last byte of one block and the LF the first of the next.
  EXPECT_EQ(ReadAll("abc\r\nd\n", 4), (std::vector<std::string>{"abc|", "d|"}));
}

}  // namespace
}  // namespace tiletune
