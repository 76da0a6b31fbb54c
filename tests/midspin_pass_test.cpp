#include "midspin/midspin_pass.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "test_support.h"

namespace tiletune {
namespace {

using testing::Crlf;
using testing::InsertBeforeClosing;
using testing::MakeLevel;
using testing::RunOnLevel;

std::string Slow(int floor) {
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"beatsPerMinute\": 100, "
         "\"bpmMultiplier\": 0.05},";
}
std::string Fast(int floor) {
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"beatsPerMinute\": 100, "
         "\"bpmMultiplier\": 20 },";
}
// An event with "an" after its floor number.
std::string Camera(const std::string& floor) {
  return "\t\t{ \"floor\": " + floor + ", \"eventType\": \"MoveCamera\", \"angleOffset\": 0 },";
}

TEST(MidspinPassTest, MovesEventsAndInsertsMultiplierPairs) {
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> actions;
    std::vector<std::string> expected_actions;
    std::vector<std::string> inserted;
  };
  const std::vector<Case> cases = {
      {"pairs in path order", "RR!R!R", {}, {}, {Slow(2), Fast(3), Slow(4), Fast(5)}},
      {"consecutive midspins", "R!!R", {}, {}, {Slow(1), Fast(2), Slow(2), Fast(3)}},
      {"every line is raised at most once", "RR!!R", {Camera("2"), Camera("3")},
       {Camera("3"), Camera("4")}, {Slow(2), Fast(3), Slow(3), Fast(4)}},
      {"an before the floor's comma moves nothing", "RR!R",
       {"\t\t{ \"plan\": 1, \"floor\": 2, \"eventType\": \"Twirl\" },"},
       {"\t\t{ \"plan\": 1, \"floor\": 2, \"eventType\": \"Twirl\" },"}, {Slow(2), Fast(3)}},
      {"only the floor before a midspin", "RR!R", {Camera("1"), Camera("3")},
       {Camera("1"), Camera("3")}, {Slow(2), Fast(3)}},
      {"the number grows by a digit", "RRRRRRRRR!R", {Camera("9")}, {Camera("10")},
       {Slow(9), Fast(10)}},
      {"leading zeros keep the width", "RRRRR!", {Camera("05"), Camera("0099")},
       {Camera("06"), Camera("0099")}, {Slow(5), Fast(6)}},
      {"a path that begins with a midspin", "!RR", {Camera("0")}, {Camera("1")}, {Slow(0), Fast(1)}},
      {"an empty floor number is left alone", "!R", {Camera("")}, {Camera("")}, {Slow(0), Fast(1)}},
      {"a line without a floor field is left alone", "R!", {"\t\t{ \"angle\": 1 },"},
       {"\t\t{ \"angle\": 1 },"}, {Slow(1), Fast(2)}},
      {"no midspins, nothing changes", "RULD", {Camera("1")}, {Camera("1")}, {}},
  };
  for (const auto& c : cases) {
    auto result = RunOnLevel(MakeLevel(c.path, c.actions), "1\n");
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    std::string expected = InsertBeforeClosing(MakeLevel(c.path, c.expected_actions), c.inserted);
    EXPECT_EQ(result.output, Crlf(expected)) << c.name;
  }
}

TEST(MidspinPassTest, ASecondArrayIsTreatedLikeTheFirst) {
  std::string level = MakeLevel("RR!R", {Camera("2")});
  level.insert(level.size() - 2, "\t,\"decorations\":\n\t[\n" + Camera("2") + "\n\t]\n");
  std::string expected = InsertBeforeClosing(MakeLevel("RR!R", {Camera("3")}), {Slow(2), Fast(3)});
  expected.insert(expected.size() - 2, "\t,\"decorations\":\n\t[\n" + Camera("3") + "\n" + Slow(2) +
                                           "\n" + Fast(3) + "\n\t]\n");
  EXPECT_EQ(RunOnLevel(level, "1\n").output, Crlf(expected));
}

TEST(MidspinPassTest, CrLfLevelWithAGrowingLineIsByteExact) {
  std::string level = Crlf(MakeLevel("RRRRRRRRR!R", {Camera("9"), Camera("10")}));
  std::string expected = Crlf(
      InsertBeforeClosing(MakeLevel("RRRRRRRRR!R", {Camera("10"), Camera("10")}), {Slow(9), Fast(10)}));
  EXPECT_EQ(RunOnLevel(level, "1\n").output, expected);
}

TEST(MidspinPassTest, CollectsMidspinFloors) {
  MidspinPass pass;
  for (char c : std::string("R!R!!")) pass.OnCapture(c);
  EXPECT_EQ(pass.tab_idx, 5);
  EXPECT_EQ(pass.tab, (std::vector<int32_t>{2, 4, 5}));
}

TEST(MidspinPassTest, RefusesATileBeyondTheLastFloorNumber) {
  MidspinPass pass;
  pass.tab_idx = std::numeric_limits<int32_t>::max() - 1;
  pass.OnCapture('R');
  EXPECT_EQ(pass.tab_idx, std::numeric_limits<int32_t>::max());
  EXPECT_THROW(pass.OnCapture('R'), RunError);
  EXPECT_EQ(pass.tab_idx, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace tiletune
