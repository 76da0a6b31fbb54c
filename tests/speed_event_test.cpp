#include "level/speed_event.h"

#include <gtest/gtest.h>

#include <string>

namespace tiletune {
namespace {

// A member as the scanner hands it over: its floor read right after the
// brace, when it stands there.
SpeedEventText Read(const std::string& text) {
  ActionMember member{text, std::nullopt, 0, false};
  const std::string key = "\"floor\":";
  size_t at = text.find(key);
  if (at != std::string::npos) {
    size_t digits = text.find_first_of("0123456789", at);
    size_t end = text.find_first_not_of("0123456789", digits);
    member.floor = std::stoi(text.substr(digits, end - digits));
    member.after_floor = end;
    member.floor_first = text.find_first_not_of(" {") == text.find('"');
  }
  return ReadSpeedEvent(member);
}

// The usual spacing is read by compares, any other by the walk over the
// keys: both must tell the same.
TEST(SpeedEventTest, EveryWayOfWritingTellsTheSame) {
  struct Case {
    const char* member;
    const char* number;
    bool multiplies;
    SpeedTypeRead speed_type;
  };
  const Case cases[] = {
      {R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "angleOffset": 0 })",
       "200", false, SpeedTypeRead::kBpm},
      {R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute":  200 })", "200", false,
       SpeedTypeRead::kBpm},
      {R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute":200 })", "200", false,
       SpeedTypeRead::kBpm},
      {R"({"floor":3,"eventType":"SetSpeed","speedType":"Bpm","beatsPerMinute":1.5e2})", "1.5e2", false,
       SpeedTypeRead::kBpm},
      {R"({ "floor": 3, "eventType":  "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200 })", "200", false,
       SpeedTypeRead::kBpm},
      {R"({ "floor": 3 , "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200 })", "200", false,
       SpeedTypeRead::kBpm},
      {R"({ "eventType": "SetSpeed", "floor": 3, "beatsPerMinute": 200, "speedType": "Bpm" })", "200", false,
       SpeedTypeRead::kBpm},
      // A number written as a string is no bare token: nothing the tool can use.
      {R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": "200" })", "\"200\"", false,
       SpeedTypeRead::kBpm},
      {R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "active": false })", "",
       false, SpeedTypeRead::kBpm},
      {R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "beatsPerMinute": 100, "bpmMultiplier": 2 })",
       "2", true, SpeedTypeRead::kOther},
      {R"({ "floor": 3, "eventType": "Twirl" })", "", false, SpeedTypeRead::kUnread},
      {R"({ "floor": 3, "eventType": "SetSpeedy", "speedType": "Bpm", "beatsPerMinute": 200 })", "", false,
       SpeedTypeRead::kUnread},
  };
  for (const Case& c : cases) {
    const std::string member = c.member;  // what is read points into it
    SpeedEventText read = Read(member);
    EXPECT_EQ(read.number, c.number) << c.member;
    EXPECT_EQ(read.multiplies, c.multiplies) << c.member;
    EXPECT_EQ(read.speed_type, c.speed_type) << c.member;
  }
}

}  // namespace
}  // namespace tiletune
