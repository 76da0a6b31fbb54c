#include "speed/speed_pass.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "speed/circle_speeds.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::Crlf;
using testing::InsertBeforeClosing;
using testing::MakeLevel;
using testing::RunOnLevel;

std::string Bpm(int floor, const std::string& bpm) {
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": " + bpm +
         ", \"bpmMultiplier\": 1},";
}
std::string Twirl(int floor) {
  return "\t\t{ \"floor\": " + std::to_string(floor) + ", \"eventType\": \"Twirl\" },";
}

struct CircleCase {
  const char* name;
  std::string path;
  std::vector<std::string> actions;
  std::string answers;  // after the pass choice
  std::vector<std::string> inserted;
};

const std::vector<CircleCase>& CircleCases() {
  static const std::vector<CircleCase> cases = {
      {"straight, left and right turns", "RRURR", {}, "1\n1\n4\n100\n",
       {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(3, "150.000000"), Bpm(4, "100.000000")}},
      {"a reversal makes floor 3 sweep 90 like floor 2", "RRURR", {Twirl(3)}, "1\n1\n4\n100\n",
       {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(4, "100.000000")}},
      {"circle bpm 120", "RUUR", {}, "1\n1\n3\n120\n",
       {Bpm(1, "60.000000"), Bpm(2, "120.000000"), Bpm(3, "180.000000")}},
      {"exact reversal sweeps 360", "RLRR", {}, "1\n1\n3\n100\n",
       {Bpm(1, "200.000000"), Bpm(3, "100.000000")}},
      {"turning down", "RDRR", {}, "1\n1\n3\n100\n",
       {Bpm(1, "150.000000"), Bpm(2, "50.000000"), Bpm(3, "100.000000")}},
      {"odd midspin run swaps straight to 360", "R!RRR", {}, "1\n1\n3\n100\n",
       {Bpm(1, "200.000000"), Bpm(3, "100.000000")}},
      {"even midspin run keeps the ordinary rules", "R!!RRR", {}, "1\n1\n4\n100\n",
       {Bpm(1, "100.000000")}},
      {"five tiles", "R5555RR", {}, "1\n1\n6\n100\n", {Bpm(1, "60.000000"), Bpm(6, "100.000000")}},
      {"seven tiles differ in the last bits", "R7777777RR", {}, "1\n1\n9\n100\n",
       {Bpm(1, "71.428571"), Bpm(5, "71.428571"), Bpm(7, "71.428571"), Bpm(8, "100.000000"),
        Bpm(9, "100.000000")}},
      {"counters carry from circle to circle", "R55R55RR", {}, "2\n1\n2\n100\n5\n6\n100\n",
       {Bpm(1, "60.000000"), Bpm(5, "60.000000"), Bpm(6, "20.000000")}},
      {"the same circle alone", "R55R55RR", {}, "1\n5\n6\n100\n",
       {Bpm(5, "60.000000"), Bpm(6, "180.000000")}},
      {"a circle starting on a midspin keeps the last headings", "RU!RRR", {},
       "2\n1\n2\n100\n3\n4\n100\n",
       {Bpm(1, "50.000000"), Bpm(3, "150.000000"), Bpm(4, "100.000000")}},
      {"a first circle starting on a midspin starts from heading 0", "R!RR", {}, "1\n2\n3\n100\n",
       {Bpm(2, "100.000000")}},
      {"bpm 0 still marks every change", "RRURR", {}, "1\n1\n4\n0\n",
       {Bpm(1, "0.000000"), Bpm(2, "0.000000"), Bpm(3, "0.000000"), Bpm(4, "0.000000")}},
      {"negative bpm", "RRUR", {}, "1\n2\n3\n-90\n", {Bpm(2, "-45.000000"), Bpm(3, "-135.000000")}},
      {"end below start writes nothing", "RRURR", {}, "1\n4\n2\n100\n", {}},
      {"no circles", "RRURR", {}, "0\n", {}},
      {"a letter the table lacks keeps the heading", "RXUR", {}, "1\n1\n3\n100\n",
       {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(3, "150.000000")}},
      {"reversal on floor 1", "RRURR", {Twirl(1)}, "1\n1\n4\n100\n",
       {Bpm(1, "100.000000"), Bpm(2, "150.000000"), Bpm(3, "50.000000"), Bpm(4, "100.000000")}},
  };
  return cases;
}

TEST(SpeedPassTest, WritesBpmEventsInFrontOfTheClosingLine) {
  for (const auto& c : CircleCases()) {
    auto result = RunOnLevel(MakeLevel(c.path, c.actions), "2\n" + c.answers);
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.output, Crlf(InsertBeforeClosing(MakeLevel(c.path, c.actions), c.inserted)))
        << c.name;
  }
}

TEST(SpeedPassTest, AsksForEachCircleInTurn) {
  auto result = RunOnLevel(MakeLevel("RRURR", {}), "7\n2\n1\n2\n100\n3\n4\n100\n");
  EXPECT_EQ(result.out,
            "파일이름 입력 확장명까지 : 1. 탭드시러 2. 법진귀찮 : 마법진의 개수는 : "
            "1번째 마법진의 시작타일은? : 1번째 마법진의 끝타일은? : 1번째 마법진의 브픔은? : "
            "2번째 마법진의 시작타일은? : 2번째 마법진의 끝타일은? : 2번째 마법진의 브픔은? : "
            "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.");
}

TEST(SpeedPassTest, RefusesCirclesThatReadOutsideThePathAndAsksAgain) {
  struct Case {
    const char* name;
    std::string path;
    std::string answers;
    int refusals;
    std::vector<std::string> inserted;
  };
  const std::vector<Case> cases = {
      {"end on the last floor", "RRURR", "1\n1\n5\n100\n1\n4\n100\n", 1,
       {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(3, "150.000000"), Bpm(4, "100.000000")}},
      {"start below 1", "RRURR", "1\n0\n2\n100\n-3\n1\n100\n2\n3\n100\n", 2,
       {Bpm(2, "50.000000"), Bpm(3, "150.000000")}},
      {"a trailing midspin run needs a tile after it", "RRU!!", "1\n1\n3\n100\n1\n2\n100\n", 1,
       {Bpm(1, "100.000000"), Bpm(2, "50.000000")}},
      {"no path at all, then an empty circle", "", "1\n1\n1\n100\n2\n1\n100\n", 1, {}},
  };
  for (const auto& c : cases) {
    auto result = RunOnLevel(MakeLevel(c.path, {}), "2\n" + c.answers);
    ASSERT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.output, Crlf(InsertBeforeClosing(MakeLevel(c.path, {}), c.inserted))) << c.name;
    size_t asked = 0;
    for (size_t at = 0; (at = result.out.find("1번째 마법진의 시작타일은? : ", at)) != std::string::npos; ++at) {
      ++asked;
    }
    EXPECT_EQ(asked, static_cast<size_t>(c.refusals + 1)) << c.name;
    EXPECT_NE(result.err, "") << c.name;
  }
  auto refused = RunOnLevel(MakeLevel("RRURR", {}), "2\n1\n1\n5\n100\n1\n4\n100\n");
  EXPECT_NE(refused.err.find("1번부터 4번"), std::string::npos) << refused.err;
}

TEST(SpeedPassTest, EverySecondClosingLineAsksAgainAndKeepsTheFirstMap) {
  // The reversal after the first closing line is collected but the map
  // built at the first closing line stays in use.
  std::string level = MakeLevel("RRURR", {});
  level.insert(level.size() - 2, "\t,\"more\":\n\t[\n" + Twirl(2) + "\n\t]\n");
  auto result = RunOnLevel(level, "2\n1\n1\n4\n100\n1\n2\n3\n100\n");
  std::string expected = InsertBeforeClosing(
      MakeLevel("RRURR", {}),
      {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(3, "150.000000"), Bpm(4, "100.000000")});
  expected.insert(expected.size() - 2, "\t,\"more\":\n\t[\n" + Twirl(2) + "\n" + Bpm(2, "50.000000") +
                                           "\n" + Bpm(3, "150.000000") + "\n\t]\n");
  EXPECT_EQ(result.output, Crlf(expected));
}

TEST(SpeedPassTest, CollectsReversalFloorsFromLinesWithTw) {
  std::istringstream no_answers;
  testing::FakeConsole console;
  Dialogue dialogue(console, no_answers);
  SpeedPass pass(dialogue);
  LineScanner scanner;
  for (const char* line : {
           "\t\t{ \"floor\": 3, \"eventType\": \"Twirl\" },",
           "\t\t{ \"eventType\": \"Twirl\", \"floor\": 7, \"x\": 1 },",  // Tw before the floor
           "\t\t{ \"eventType\": \"Twirl\" },",                          // no floor field
           "\t\t{ \"floor\": 4, \"eventType\": \"tw\" },",               // case matters
       }) {
    pass.OnActionLine(Line::Alone(line), scanner);
  }
  EXPECT_EQ(pass.rot, (std::vector<int32_t>{1, 3, 7}));
}

TEST(SpeedPassTest, LongCircleRunsInLinearTime) {
  // Two hundred thousand tiles with a new travel angle at most tiles; a
  // walk over the path per tile would not finish within the test's time.
  std::string path;
  for (int i = 0; i < 50'000; ++i) path += "RUL5";
  path += "RR";
  auto result = RunOnLevel(MakeLevel(path, {}), "2\n1\n1\n" + std::to_string(path.size() - 1) + "\n100\n");
  ASSERT_EQ(result.status, 0);
  EXPECT_GT(result.output.size(), path.size() * 50);
}

TEST(CircleSpeedsTest, LastCircleFloorLeavesATileAfterEveryRun) {
  EXPECT_EQ(LastCircleFloor(""), 0);
  EXPECT_EQ(LastCircleFloor("R"), 0);
  EXPECT_EQ(LastCircleFloor("RR"), 1);
  EXPECT_EQ(LastCircleFloor("RR!!"), 1);
  EXPECT_EQ(LastCircleFloor("R!R!"), 2);
  EXPECT_EQ(LastCircleFloor("!!!"), 0);
}

}  // namespace
}  // namespace tiletune
