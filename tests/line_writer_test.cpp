#include "io/line_writer.h"

#include <gtest/gtest.h>

#include "string_streams.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tiletune {
namespace {

using testing::StringSink;
using testing::StringSource;

TEST(LineWriterTest, EndsLinesWithCrLfAcrossBufferSizes) {
  for (size_t buffer : {2, 3, 5, 64}) {
    StringSink sink;
    LineWriter writer(sink, buffer);
    writer.WriteLine("first");
    writer.Write("", true);
    writer.Write(std::string(20, 'x'), true);
    writer.Write("last", false);
    writer.Flush();
    EXPECT_EQ(sink.text(), "first\r\n\r\n" + std::string(20, 'x') + "\r\nlast") << buffer;
  }
}

// A line built in place lands after what came before it, borrowed bytes
// included, whether it fits the buffer's rest, only an empty buffer, or
// nothing the buffer holds; less may be kept than was reserved.
TEST(LineWriterTest, ReservedLinesFollowWhatWasWrittenBefore) {
  const std::string input = "in\nput";
  for (size_t buffer : {2, 3, 5, 8, 64}) {
    StringSink sink;
    LineWriter writer(sink, buffer);
    writer.Write("ab", false);
    writer.CopyInput(input);
    for (size_t size : {size_t{1}, size_t{4}, size_t{7}, size_t{70}}) {
      char* at = writer.Reserve(size + 3);
      std::fill(at, at + size, static_cast<char>('0' + size % 10));
      writer.Commit(at + size);
      writer.Write("|", false);
    }
    writer.Flush();
    EXPECT_EQ(sink.text(), "abin\r\nput1|4444|7777777|" + std::string(70, '0') + "|") << buffer;
  }
}

TEST(LineWriterTest, HoldsBytesUntilFlushed) {
  StringSink sink;
  LineWriter writer(sink, 64);
  writer.WriteLine("a");
  EXPECT_EQ(sink.text(), "");
  writer.Flush();
  EXPECT_EQ(sink.text(), "a\r\n");
}

// Keeps every write apart, to see how the bytes were handed over.
class RecordingSink : public ByteSink {
 public:
  void Write(const char* data, size_t size) override { writes.emplace_back(data, size); }
  std::string text() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
  std::vector<std::string> writes;
};

TEST(LineWriterTest, BorrowedRunsGoOutWholeAndInOrder) {
  // One large block of "input", so that consecutive pieces follow each
  // other in memory the way lines in a read buffer do.
  std::string block(200'000, 'x');
  for (size_t i = 0; i < block.size(); i += 100) block[i] = '\n';
  std::string_view in(block);

  RecordingSink sink;
  LineWriter writer(sink, 64);
  writer.WriteLine("head");
  writer.WriteBorrowed(in.substr(0, 100'000));
  writer.WriteBorrowed(in.substr(100'000, 50'000));  // joins the run
  writer.Write("edited", true);                      // ends it
  writer.WriteBorrowed(in.substr(150'000, 10));      // too short to write alone
  writer.WriteBorrowed(in.substr(170'000, 10));      // not next to the one before
  writer.Flush();

  EXPECT_EQ(sink.text(), "head\r\n" + block.substr(0, 150'000) + "edited\r\n" +
                             block.substr(150'000, 10) + block.substr(170'000, 10));
  // The long run reached the sink in one piece, straight from its memory.
  auto run = std::find_if(sink.writes.begin(), sink.writes.end(),
                          [](const std::string& w) { return w.size() == 150'000; });
  EXPECT_NE(run, sink.writes.end());
}

TEST(LineWriterTest, ReleasedBytesMayChangeAfterwards) {
  for (size_t size : {10u, 100'000u}) {  // copied, and written on its own
    std::string memory(size, 'a');
    StringSink sink;
    LineWriter writer(sink, 64);
    writer.WriteBorrowed(memory);
    writer.ReleaseBorrowed();
    memory.assign(size, 'b');
    writer.Flush();
    EXPECT_EQ(sink.text(), std::string(size, 'a')) << size;
  }
}

// Input bytes keep every CR LF and bare CR as they are and get a CR before
// each LF that lacks one, wherever the calls split them.
TEST(LineWriterTest, InputGetsACrBeforeEachBareLf) {
  const std::string input = "a\r\nb\nc\r\rd\n\ne\r";
  const std::string expected = "a\r\nb\r\nc\r\rd\r\n\r\ne\r";
  for (size_t piece = 1; piece <= input.size(); ++piece) {
    for (size_t buffer : {2u, 5u, 1u << 16}) {
      StringSink sink;
      LineWriter out(sink, buffer);
      for (size_t at = 0; at < input.size(); at += piece) out.CopyInput(std::string_view(input).substr(at, piece));
      out.Flush();
      EXPECT_EQ(sink.text(), expected) << "pieces of " << piece << ", buffer " << buffer;
    }
  }
  // A skipped byte stands between: a LF after a skipped CR keeps its own.
  StringSink sink;
  LineWriter out(sink);
  out.CopyInput("x\r");
  out.SkipInput("9");
  out.Write("10", false);
  out.CopyInput("\n");
  out.Flush();
  EXPECT_EQ(sink.text(), "x\r10\r\n");
}

}  // namespace
}  // namespace tiletune
