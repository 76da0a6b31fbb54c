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

}  // namespace
}  // namespace tiletune
