/*
 * Checks how a speed event is read from its text, against fixed expectations and against the
 * slower walk over its keys. The text of each row goes through AsScanned, which builds the member
 * a scanner would hand over, and then into ReadSpeedEvent. The first test compares the result with
 * values written in the row. The second writes no expected values: it takes SpeedEventByKeys,
 * OwnNumber and OwnString as the reference, and also covers UsualMultiplierText and OwnEventType.
 * The results point into the text, so each test keeps it in a string of its own while it compares.
 */
#include "level/speed_event.h"

#include <gtest/gtest.h>

#include <string>

#include "level/member_keys.h"

namespace tiletune {
namespace {

// A member as the scanner hands it over: its floor read right after the
// brace, when it stands there.
ActionMember AsScanned(const std::string& text) {
  // These defaults stay when the text has no floor key: no floor, offset 0 and floor_first false.
  // The key is looked for with its colon right after the closing quote, so a row that writes a
  // space between them would count as having no floor.
  ActionMember member{text, std::nullopt, 0, false};
  const std::string key = "\"floor\":";
  size_t at = text.find(key);
  if (at != std::string::npos) {
    // For a text starting { "floor": 3, the key is found at 2, the digit at 11 and the end at 12,
    // so floor is 3 and after_floor is 12, the offset of the comma. Only digits are taken, so a
    // minus sign would be skipped.
    size_t digits = text.find_first_of("0123456789", at);
    size_t end = text.find_first_not_of("0123456789", digits);
    member.floor = std::stoi(text.substr(digits, end - digits));
    member.after_floor = end;
    member.floor_first = text.find_first_not_of(" {") == text.find('"');
  }
  return member;
}

// The text must outlive the result, whose number points into it; pass a named string, not a
// temporary, when the result is kept past the statement.
SpeedEventText Read(const std::string& text) { return ReadSpeedEvent(AsScanned(text)); }

// The usual spacing is read by compares, any other by the walk over the
// keys: both must tell the same.
TEST(SpeedEventTest, EveryWayOfWritingTellsTheSame) {
  // The number is expected as it is written, not as a value: 1.5e2 stays "1.5e2", and a quoted 200
  // keeps its quotes. An empty number means the event gives no speed.
  struct Case {
    const char* member;
    const char* number;
    bool multiplies;
    SpeedTypeRead speed_type;
  };
  // The multiplier row holds both 100 and 2, and its speed type decides that 2 is the number and
  // that it multiplies. The disabled row loses its number but still tells kBpm, so an empty number
  // does not imply an unread type. The SetSpeedy row guards against matching only the start of the
  // event type: it must read as unrelated to speed, just like Twirl.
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
    // A text compare, so a stray space taken along with the number after a wide gap, or a comma
    // after it, would fail here.
    EXPECT_EQ(read.number, c.number) << c.member;
    EXPECT_EQ(read.multiplies, c.multiplies) << c.member;
    EXPECT_EQ(read.speed_type, c.speed_type) << c.member;
  }
}

// What the readings that look where levels write a speed event's values
// tell must be what the walk over every own key tells, however the event
// is written: the number, whether it multiplies, the speed type when read,
// the multiplier and the event type.
TEST(SpeedEventTest, WhereLevelsWriteItTheReadingIsTheWalks) {
  // Rows carry no expected result, so a new way of writing needs only its text here. Many differ
  // from a usual event in one detail that a reading by position could trip over: an "active"
  // inside a nested object, which is not the event's own key, the word false as the value of
  // another key, a key spelled with an escape, or a last row whose closing brace is absent.
  const char* const members[] = {
      // As levels write them.
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1, "angleOffset": 0 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "beatsPerMinute": 100, "bpmMultiplier": 2, "angleOffset": 0 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "beatsPerMinute": 100, "bpmMultiplier": 0.05})",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "bpmMultiplier": 20 })",
      R"({ "floor": 3, "eventType": "Twirl" })",
      R"({ "floor": 3, "eventType": "MoveCamera", "duration": 1, "angleOffset": 0, "ease": "Linear" })",
      // Keys in another order.
      R"({ "floor": 3, "speedType": "Bpm", "eventType": "SetSpeed", "beatsPerMinute": 200, "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "beatsPerMinute": 200, "speedType": "Bpm", "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "bpmMultiplier": 3, "speedType": "Multiplier", "beatsPerMinute": 100 })",
      R"({ "eventType": "SetSpeed", "floor": 3, "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "beatsPerMinute": 150 })",
      // Other spacing.
      R"({"floor":3,"eventType":"SetSpeed","speedType":"Bpm","beatsPerMinute":200,"bpmMultiplier":1})",
      R"({ "floor": 3 , "eventType" : "SetSpeed" , "speedType" : "Multiplier" , "bpmMultiplier" : 2 })",
      "{ \"floor\": 3,\n\t\"eventType\": \"SetSpeed\",\r\n \"speedType\": \"Bpm\", \"beatsPerMinute\":\t200, \"bpmMultiplier\": 1 }",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute":  200, "bpmMultiplier":  4 })",
      // Escapes.
      R"({ "floor": 3, "eventType": "Set\u0053peed", "speedType": "Bpm", "beatsPerMinute": 200 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "B\u0070m", "beatsPerMinute": 200, "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "eventTag": "a\"b", "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "Move\"Camera", "angleOffset": 0 })",
      // Exponents and other ways of writing numbers.
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 1.5e2, "bpmMultiplier": 2E-1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "beatsPerMinute": 100, "bpmMultiplier": -0.5e+1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 0200, "bpmMultiplier": 020 })",
      // Duplicate keys: the first counts.
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1, "beatsPerMinute": 300, "bpmMultiplier": 20 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "speedType": "Multiplier", "beatsPerMinute": 200, "bpmMultiplier": 2 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "eventType": "Twirl", "speedType": "Bpm", "beatsPerMinute": 200 })",
      R"({ "floor": 3, "eventType": "Twirl", "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200 })",
      // Disabled, or not quite.
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1, "active": false })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "bpmMultiplier": 2, "active": false, "active": true })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "active": true, "active": false })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "eventTag": "false" })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "x": { "active": false } })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "active": "false" })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "eventTag": "v", "x": false })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Multiplier", "bpmMultiplier": 2, "act\u0069ve": false })",
      // Not a number, or none.
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": "200", "bpmMultiplier": "2" })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": null, "bpmMultiplier": true })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": [200], "bpmMultiplier": {} })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 2x0, "bpmMultiplier": 1 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm" })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Other", "beatsPerMinute": 200, "bpmMultiplier": 2 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": 5, "beatsPerMinute": 200 })",
      R"({ "floor": 3, "eventType": "SetSpeedy", "speedType": "Bpm", "beatsPerMinute": 200 })",
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200)",
  };
  // Makes one string per row from the literal. It lives until the end of the iteration, so
  // everything read below can point into it.
  for (const std::string member : members) {
    const ActionMember scanned = AsScanned(member);
    const SpeedEventText read = ReadSpeedEvent(scanned);
    // The walk is called directly, so its answer does not depend on which way ReadSpeedEvent
    // chose. For a row that ReadSpeedEvent itself hands to the walk, the two agree as a matter of
    // course; the compare matters for rows it reads by position.
    const SpeedEventText walked =
        speed_event_internal::SpeedEventByKeys(scanned, speed_event_internal::TypeAhead::kUnknown, 0);
    EXPECT_EQ(read.number, walked.number) << member;
    EXPECT_EQ(read.multiplies, walked.multiplies) << member;
    // ReadSpeedEvent may leave the type unread where the walk tells it, and that is accepted here.
    // A type it does tell must be the walk's. The first test is stricter and pins the type for
    // each of its rows.
    if (read.speed_type != SpeedTypeRead::kUnread) {
      EXPECT_EQ(read.speed_type, walked.speed_type) << member;
    }
    // No value means this reading declines the row, and nothing is compared. When it gives a text,
    // its value must equal that of the first own bpmMultiplier: 1 in the row that repeats the key
    // with 20. This is checked whatever the speed type, so a Bpm event whose number is 200 has its
    // multiplier checked too.
    if (std::optional<std::string_view> multiplier = UsualMultiplierText(scanned)) {
      EXPECT_EQ(NumberValue(*multiplier), OwnNumber(member, "bpmMultiplier")) << member;
    }
    // The offset past the floor is passed on only when floor_first is set; npos stands for having
    // no such offset. Either way the answer must match the lookup by key, with an empty string
    // expected where that lookup finds nothing.
    EXPECT_EQ(OwnEventType(member, scanned.floor_first ? scanned.after_floor : std::string_view::npos),
              OwnString(member, "eventType").value_or(""))
        << member;
  }
}

}  // namespace
}  // namespace tiletune
