#include "scan/event_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tiletune {
namespace {

TEST(EventLineTest, WritesTheFloorKeyThenThePieces) {
  std::string long_piece(2000, 'x');  // more than the line assembled on the stack holds
  struct Case {
    int64_t floor;
    std::initializer_list<std::string_view> rest;
    std::string expected;
  };
  const Case cases[] = {
      {12, {", \"a\": 1", "},"}, "\t\t{ \"floor\": 12, \"a\": 1},\r\n"},
      {0, {}, "\t\t{ \"floor\": 0\r\n"},
      {-3, {","}, "\t\t{ \"floor\": -3,\r\n"},
      {7, {", \"x\": \"", long_piece, "\" },"}, "\t\t{ \"floor\": 7, \"x\": \"" + long_piece + "\" },\r\n"},
  };
  for (const Case& c : cases) {
    StringSink sink;
    LineWriter out(sink, 64);
    WriteEventLine(out, c.floor, c.rest);
    out.Flush();
    EXPECT_EQ(sink.text(), c.expected) << c.floor;
  }
}

}  // namespace
}  // namespace tiletune
