/*
 * Tests the lookup of a key at the top level of a JSON object's text, first through the helpers
 * that return one value raw, as a string or as a number. The last test then runs the quick reading
 * and the byte-by-byte walk over the same texts and compares the pairs they visit. That comparison
 * takes the walk as the reference, so it shows only that the two agree, while the earlier tables
 * pin down actual values.
 */
#include "level/member_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tiletune {
namespace {

// Nested objects, array elements, string contents and a string standing as a value must not pass
// for a key, and of two equal keys the first one wins.
TEST(MemberKeysTest, OnlyTheMembersOwnKeysCount) {
  struct Case {
    const char* member;
    const char* key;
    // The value as it stands in the text, so a string keeps its quotes here; nullopt means the key
    // is absent or its value is cut off.
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {R"({"floor": 3, "eventType": "Twirl"})", "eventType", R"("Twirl")"},
      {R"({ "floor" : 12 , "x":1})", "floor", "12"},
      {R"({"x": {"eventType": "Inner"}, "eventType": "Outer"})", "eventType", R"("Outer")"},
      {R"({"x": ["eventType", "eventType"], "y": 1})", "eventType", std::nullopt},
      {R"({"note": "\"eventType\": \"Fake\"", "eventType": "Real"})", "eventType", R"("Real")"},
      {R"({"eventType": "First", "eventType": "Second"})", "eventType", R"("First")"},
      {R"({"a": "eventType"})", "eventType", std::nullopt},
      {R"({"eventType":"SetSpeed","bpmMultiplier":0.05})", "bpmMultiplier", "0.05"},
      {R"({"eventType": "cut)", "eventType", std::nullopt},
      {R"({"eventType":)", "eventType", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnValue(c.member, c.key), c.value) << c.member;
}

TEST(MemberKeysTest, StringsAndNumbers) {
  // Unlike the raw value, the string comes back without its quotes.
  EXPECT_EQ(OwnString(R"({"speedType": "Bpm"})", "speedType"), "Bpm");
  EXPECT_EQ(OwnString(R"({"speedType": 5})", "speedType"), std::nullopt);
  struct Case {
    const char* value;
    std::optional<double> number;
  };
  // Numbers follow JSON's grammar, so a leading zero, a bare point at either end and an empty
  // exponent give nullopt, as does a quoted number.
  const Case cases[] = {{"20", 20.0},        {"20.0", 20.0},          {"2e1", 20.0},       {"2E+1", 20.0},
                        {"0.05", 0.05},      {"5e-2", 0.05},          {"-1", -1.0},        {"\"20\"", std::nullopt},
                        {"020", std::nullopt}, {"20.", std::nullopt}, {".5", std::nullopt}, {"true", std::nullopt},
                        {"1e", std::nullopt}};
  for (const auto& c : cases) {
    std::string member = std::string("{\"bpmMultiplier\": ") + c.value + "}";
    EXPECT_EQ(OwnNumber(member, "bpmMultiplier"), c.number) << c.value;
  }
}

// The keys as levels write them are read without the walk over every
// byte; wherever a member departs from that, the walk takes over. Both
// must visit the same keys and values, from the brace or from a place
// between two keys.
TEST(MemberKeysTest, TheUsualReadingVisitsAsTheWalkDoes) {
  using Visits = std::vector<std::pair<std::string, std::string>>;
  // Collects what a walk visits, copied into strings, and ends it by returning false once
  // stop_after pairs are seen: with 2, the first visit returns true and the second false.
  auto visits = [](auto walk, size_t stop_after) {
    Visits seen;
    walk([&](std::string_view key, std::string_view value) {
      seen.emplace_back(key, value);
      return seen.size() < stop_after;
    });
    return seen;
  };
  // Beside the usual layout, these vary the spacing, escapes, nesting, braces inside strings,
  // missing values, cut ends and text after the closing brace.
  const char* const members[] = {
      R"({ "floor": 3, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1, "angleOffset": 0 })",
      R"({ "floor": 3, "eventType": "MoveCamera", "position": [1, 2], "rotation": 0, "eventTag": "" })",
      R"({ "floor": 3, "x": { "eventType": "Inner" }, "eventType": "Outer" })",
      R"({ "floor": 3, "eventTag": "a\"b", "eventType": "Twirl" })",
      R"({ "floor": 3, "ev\u0065ntType": "Twirl", "eventType": "Swirl" })",
      R"({ "floor": 3, "eventType": "First", "eventType": "Second" })",
      R"({ "floor": 3,  "eventType": "Twirl" })",
      R"({ "floor": 3 , "eventType": "Twirl" })",
      R"({ "floor" : 3, "eventType": "Twirl" })",
      R"({ "floor":  3, "eventType": "Twirl" })",
      R"({ "floor": 3,"eventType": "Twirl" })",
      R"({ "floor": 3, "eventType": "Twirl"})",
      R"({ "floor": 3, "eventType": "Twirl"  })",
      R"({"floor": 3, "eventType": "Twirl" })",
      R"({	"floor": 3,	"eventType": "Twirl" })",
      R"({ "floor": 3, "active": false, "eventType": "Twirl" })",
      R"({ "floor": 3, "note": "}, \"eventType\": \"Fake\"", "eventType": "Real" })",
      R"({ "floor": 3, "note": "a } b", "eventType": "Real" })",
      R"({ "floor": 3, "empty": , "eventType": "Twirl" })",
      R"({ "floor": -1e5, "eventType": "Twirl" })",
      R"({ "floor": 3, "eventType": "cut)",
      R"({ "floor": 3, "eventType": )",
      R"({ "floor": 3, "eventType": "Twirl" } junk)",
      R"({ })",
      R"({})",
  };
  for (std::string_view member : members) {
    // Stopping after one or two visits checks that both readings honour the visitor's false; 100
    // is more keys than any member here has, so it lets them run to the end.
    for (size_t stop_after : {size_t{1}, size_t{2}, size_t{100}}) {
      auto usual = [&](auto&& visit) { ForEachOwnKey(member, visit); };
      auto walk = [&](auto&& visit) { member_keys_internal::WalkOwnKeys(member, visit, 0); };
      EXPECT_EQ(visits(usual, stop_after), visits(walk, stop_after)) << member;
      // From just past the floor, as the passes start after it.
      const size_t after_floor = member.find(", ");
      // The start is the first comma followed by a space, index 12 in the first member; members
      // without one, such as the empty objects, are compared from the brace only.
      if (after_floor == std::string_view::npos) continue;
      auto usual_on = [&](auto&& visit) { ForEachOwnKey(member, visit, after_floor); };
      auto walk_on = [&](auto&& visit) { member_keys_internal::WalkOwnKeys(member, visit, after_floor); };
      EXPECT_EQ(visits(usual_on, stop_after), visits(walk_on, stop_after)) << member;
    }
  }
}

}  // namespace
}  // namespace tiletune
