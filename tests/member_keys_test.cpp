/*
 * Looks up keys in the text of one event member and checks what comes back: OwnValue gives the
 * value as it is written, OwnString the text inside the quotes, OwnNumber a double. A key that is
 * absent, nested deeper or cut off gives nullopt.
 */
#include "level/member_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tiletune {
namespace {

TEST(MemberKeysTest, OnlyTheMembersOwnKeysCount) {
  struct Case {
    const char* member;
    const char* key;
    std::optional<std::string_view> value;
  };
  // A string value keeps its quotes, and spaces around a value are left out. The first of two
  // equal keys wins. A name inside an array, a nested object or another string is no key, even
  // where escaped quotes make it look like one.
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
  EXPECT_EQ(OwnString(R"({"speedType": "Bpm"})", "speedType"), "Bpm");
  EXPECT_EQ(OwnString(R"({"speedType": 5})", "speedType"), std::nullopt);
  struct Case {
    const char* value;
    std::optional<double> number;
  };
  // EXPECT_EQ compares doubles exactly, so 5e-2 must give the very double of 0.05. The refused
  // forms break the JSON number grammar, and no valid beginning is taken instead: 020 is neither 0
  // nor 20.
  const Case cases[] = {{"20", 20.0},        {"20.0", 20.0},          {"2e1", 20.0},       {"2E+1", 20.0},
                        {"0.05", 0.05},      {"5e-2", 0.05},          {"-1", -1.0},        {"\"20\"", std::nullopt},
                        {"020", std::nullopt}, {"20.", std::nullopt}, {".5", std::nullopt}, {"true", std::nullopt},
                        {"1e", std::nullopt}};
  for (const auto& c : cases) {
    std::string member = std::string("{\"bpmMultiplier\": ") + c.value + "}";
    EXPECT_EQ(OwnNumber(member, "bpmMultiplier"), c.number) << c.value;
  }
}

}  // namespace
}  // namespace tiletune
