#include "scan/line_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tiletune {
namespace {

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

}  // namespace
}  // namespace tiletune
