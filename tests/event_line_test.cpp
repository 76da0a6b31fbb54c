#include "scan/event_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tiletune {
namespace {

TEST(EventLineTest, PutsTheFloorKeyAndNumber) {
  for (int64_t floor : {int64_t{0}, int64_t{12}, int64_t{-1}, INT64_MIN, INT64_MAX}) {
    char line[kLongestEventStart];
    char* end = PutEventStart(line, floor);
    EXPECT_EQ(std::string(line, end), "\t\t{ \"floor\": " + std::to_string(floor));
  }
}

}  // namespace
}  // namespace tiletune
