/*
 * Feeds texts through LineReader in blocks from one byte to a megabyte and checks that the split
 * does not depend on where a block ends. ReadAll copies out each line's text and marks its line
 * end, so a case can tell an unfinished last line from a finished one. The later tests look at the
 * raw bytes and at how long the views last: a listener compares them with copies just before the
 * buffer is reused.
 */
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include "string_streams.h"

#include <string>
#include <vector>

namespace tiletune {
namespace {

using testing::StringSink;
using testing::StringSource;

// Each line as its text plus "|" when it had a line end.
std::vector<std::string> ReadAll(const std::string& text, size_t block_size) {
  StringSource source(text);
  LineReader reader(source, block_size);
  // These are copies because the line's text is a view, which lasts only until the reader reuses
  // its buffer.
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
    // Small blocks put a boundary inside a line end. With block 2, "a\r\nb\r\n" falls into "a\r",
    // "\nb" and "\r\n", so whether the first CR is dropped depends on a byte of the next block.
    for (size_t block : {1, 2, 3, 7, 1 << 20}) {
      EXPECT_EQ(ReadAll(c.input, block), c.lines) << c.name << ", block " << block;
    }
  }
}

TEST(LineReaderTest, ReadsLinesLongerThanAnyBlockWhole) {
  // At 250,000 bytes the line spans about 61 blocks of 4096, yet it must come out as one text
  // without its CR LF.
  std::string long_line(250'000, 'x');
  long_line[99'999] = ']';
  long_line[100'000] = '"';
  auto lines = ReadAll("head\n" + long_line + "\r\ntail", 4096);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], long_line + "|");
  EXPECT_EQ(lines[2], "tail");
}

TEST(LineReaderTest, KeepsEachLineAsItStands) {
  StringSource source("crlf\r\nlf\nlast");
  LineReader reader(source);
  Line line;
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.raw, "crlf\r\n");
  EXPECT_TRUE(line.EndsAsWritten());
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.raw, "lf\n");
  EXPECT_FALSE(line.EndsAsWritten());  // the output needs a CR the input lacks
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.raw, "last");
  // A last line with no line end counts as written, since there is no LF that needs a CR.
  EXPECT_TRUE(line.EndsAsWritten());
}

// Checks, whenever the reader is about to reuse its buffer, that every line
// it handed out since the last reuse still reads as it did.
class CheckingListener : public LineReader::ReuseListener {
 public:
  void BeforeReuse() override {
    // The comparison has to come before the clear and before the return, after which the views may
    // point at overwritten bytes.
    for (size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], copies[i]);
    ++reuses;
    views.clear();
    copies.clear();
  }
  std::vector<std::string_view> views;
  std::vector<std::string> copies;
  int reuses = 0;
};

TEST(LineReaderTest, LinesStayIntactUntilTheListenerHears) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  for (size_t max_read : {1u, 5u, 64u, 100'000u}) {
    for (size_t block : {3u, 16u, 1u << 20}) {
      StringSource source(text, max_read);
      CheckingListener listener;
      LineReader reader(source, block, &listener);
      Line line;
      std::string seen;
      while (reader.Next(&line)) {
        listener.views.push_back(line.raw);
        listener.copies.emplace_back(line.raw);
        seen += line.raw;
      }
      EXPECT_EQ(seen, text) << max_read << ", " << block;
      // The text is 1890 bytes, so a block of 1 << 20 holds it whole; a reuse must be announced
      // even then.
      EXPECT_GT(listener.reuses, 0);
    }
  }
}

TEST(LineReaderTest, CrAndLfSplitAcrossBlocks) {
  // The CR is the last byte of one block and the LF the first of the next.
  EXPECT_EQ(ReadAll("abc\r\nd\n", 4), (std::vector<std::string>{"abc|", "d|"}));
}

}  // namespace
}  // namespace tiletune
