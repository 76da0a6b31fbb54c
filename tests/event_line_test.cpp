/*
 * Checks the exact text of a SetSpeed event line, from its leading tabs to its trailing comma.
 */
#include "passes/event_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tiletune {
namespace {

TEST(SetSpeedLineTest, LaysOutEveryPartInOrder) {
  // One object builds every line in turn: INT64_MAX comes right after INT64_MIN, which is one
  // character longer, so leftover text would show.
  SetSpeedLine line;
  EXPECT_EQ(line.Build(12, "Multiplier", "100", "0.05}"),
            "\t\t{ \"floor\": 12, \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", "
            "\"beatsPerMinute\": 100, \"bpmMultiplier\": 0.05},");
  for (int64_t floor : {int64_t{0}, int64_t{-1}, INT64_MIN, INT64_MAX}) {
    std::string bpm(SetSpeedLine::kLongestBpm, '9');
    EXPECT_EQ(line.Build(floor, "Bpm", bpm, "1}"),
              "\t\t{ \"floor\": " + std::to_string(floor) +
                  ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": " + bpm +
                  ", \"bpmMultiplier\": 1},");
  }
}

}  // namespace
}  // namespace tiletune
