#include "passes/speed/speed_pass.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "passes/speed/circle_speeds.h"
#include "pass_cases.h"
#include "speed_levels.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::Crlf;
using testing::InsertBeforeClosing;
using testing::MakeLevel;
using testing::LevelWith;
using testing::Outcome;
using testing::RunOnLevel;
using testing::RunWith;
using testing::Speed;

std::string Bpm(int floor, const std::string& bpm) { return testing::BpmLine(floor, bpm); }

TEST(SpeedPassTest, WorkedExamples) {
  for (const auto& c : testing::SpeedCases()) {
    auto result = RunOnLevel(c.level, c.answers);
    // ASSERT leaves the whole test, so the cases after a failed run are not tried; a wrong output
    // below lets them go on.
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.output, c.expected) << c.name;
  }
}

TEST(SpeedPassTest, AsksForEachCircleInTurn) {
  // Here 7 answers the pass question and still leads to the circle questions. Then come 2 circles:
  // floors 1 to 2 at 100 and floors 3 to 4 at 100.
  auto result = RunOnLevel(MakeLevel("RRURR", {}), "7\n2\n1\n2\n100\n3\n4\n100\n");
  EXPECT_EQ(result.out,
            "파일이름 입력 확장명까지 : 1. 탭드시러 2. 법진귀찮 : 마법진의 개수는 : "
            "1번째 마법진의 시작타일은? : 1번째 마법진의 끝타일은? : 1번째 마법진의 브픔은? : "
            "2번째 마법진의 시작타일은? : 2번째 마법진의 끝타일은? : 2번째 마법진의 브픔은? : "
            "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.\n");
}

// At a terminal each answer is checked as it is given, and only a refused
// one is asked again, with a message that names the usable floors.
TEST(SpeedPassTest, RefusedAnswersAreAskedAgainOneByOne) {
  const std::string count = "마법진의 개수는 : ";
  const std::string start = "1번째 마법진의 시작타일은? : ";
  const std::string end = "1번째 마법진의 끝타일은? : ";
  const std::string bpm = "1번째 마법진의 브픔은? : ";
  // Asked once the circles are in, when the last one leaves the level at
  // another speed after it.
  const std::string restore = "마법진이 끝난 뒤 원래 BPM으로 되돌릴까요? (1 = 예) : ";
  struct Case {
    const char* name;
    std::string path;
    std::string answers;
    std::string questions;  // after the pass question
    std::vector<std::string> inserted;
    const char* message;    // on standard error, or nullptr
  };
  const std::vector<Case> cases = {
      {"end on the last floor", "RRURR", "1\n1\n5\n4\n100\n", count + start + end + end + bpm,
       {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(3, "150.000000"), Bpm(4, "100.000000")}, "1번부터 4번"},
      {"start below 1 and beyond the path", "RRURR", "1\n0\n-3\n5\n2\n3\n100\n2\n",
       count + start + start + start + start + end + bpm + restore, {Bpm(2, "50.000000"), Bpm(3, "150.000000")}, "1번부터 4번"},
      {"a refused number leaves the rest of its line", "RRURR", "1\n9 2 3 100\n2\n",
       count + start + start + end + bpm + restore, {Bpm(2, "50.000000"), Bpm(3, "150.000000")}, "1번부터 4번"},
      {"a word drops the rest of its line", "RRURR", "1\nx 2 3\n2\n3\n100\n2\n",
       count + start + start + end + bpm + restore, {Bpm(2, "50.000000"), Bpm(3, "150.000000")}, "숫자를 입력하세요."},
      {"an end below the start writes nothing", "RRURR", "1\n3\n-7\n100\n", count + start + end + bpm, {},
       nullptr},
      {"a trailing midspin run needs a tile after it", "RRU!!", "1\n1\n3\n2\n100\n2\n",
       count + start + end + end + bpm + restore, {Bpm(1, "100.000000"), Bpm(2, "50.000000")}, "1번부터 2번"},
      {"no tile a circle can use", "R", "1\n0\n", count + count, {}, "마법진을 둘 수 있는 타일이 없습니다"},
      {"bpm words, signs and exponents are not numbers", "RRURR", "1\n1\n1\n1e2\n12x\n-5\n100\n",
       count + start + end + bpm + bpm + bpm + bpm, {Bpm(1, "100.000000")}, "숫자를 입력하세요."},
      {"bpm 0 and an endless bpm are refused", "RRURR",
       "1\n1\n1\n0 " + std::string(400, '9') + " 100\n", count + start + end + bpm + bpm + bpm,
       {Bpm(1, "100.000000")}, "0보다"},
      {"a bpm that doubles past the largest number is asked again", "RRURR",
       "1\n1\n1\n1" + std::string(308, '0') + "\n100\n", count + start + end + bpm + bpm,
       {Bpm(1, "100.000000")}, "이하여야 합니다"},
      {"bpm 0 and below are asked again", "RRURR", "1\n1\n4\n0\n-150\n0.0\n100\n",
       count + start + end + bpm + bpm + bpm + bpm,
       {Bpm(1, "100.000000"), Bpm(2, "50.000000"), Bpm(3, "150.000000"), Bpm(4, "100.000000")}, "0보다"},
  };
  for (const auto& c : cases) {
    auto result = RunOnLevel(MakeLevel(c.path, {}), "2\n" + c.answers, /*interactive=*/true);
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.output, Crlf(InsertBeforeClosing(MakeLevel(c.path, {}), c.inserted))) << c.name;
    // At a terminal a message after an answer left on the prompt's line
    // starts a line of its own; only the questions matter here.
    std::string questions = result.out;
    std::erase(questions, '\n');
    EXPECT_EQ(questions, "파일이름 입력 확장명까지 : 1. 탭드시러 2. 법진귀찮 : " + c.questions +
                             "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.")
        << c.name;
    if (c.message != nullptr) {
      EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << result.err;
    }
  }
}

// Answers every question with no circle.
class NoCircles : public CircleSource {
 public:
  int32_t AskCircleCount(int32_t) override { return 0; }
  // A range from 1 to 0 holds no floor, so even this answer would insert nothing.
  Circle AskCircle(int32_t, int32_t, CircleLimits&) override { return {1, 0, 100}; }
};

TEST(SpeedPassTest, MembersWithTwAreReversals) {
  // Reversals show only in the travel angles; a member without a floor
  // must not count, and "Tw" anywhere in a member does.
  NoCircles none;
  SpeedPass pass(none);
  for (const char* text : {
           "{ \"floor\": 3, \"eventType\": \"Twirl\" }",
           "{ \"eventType\": \"Twirl\", \"floor\": 7 }",
           "{ \"eventType\": \"Twirl\" }",
           "{ \"floor\": 4, \"eventType\": \"tw\" }",
       }) {
    // The test finds the floor itself from the one digit in each text; the member without a digit
    // keeps an empty floor, as the pass would see it.
    std::optional<int32_t> floor;
    std::string_view t(text);
    if (t.find("3") != std::string_view::npos) floor = 3;
    if (t.find("7") != std::string_view::npos) floor = 7;
    if (t.find("4") != std::string_view::npos) floor = 4;
    // A reversal gives nothing back here; its effect can be seen only in the run below.
    EXPECT_EQ(pass.OnActionMember({text, floor, 0}), std::nullopt) << text;
  }
  // Without any reversal floor 2 gets 50 and floor 3 gets 150. Floor 2 must still get 50, which
  // shows that the twirl without a floor turned nothing before it.
  auto reversals = RunOnLevel(MakeLevel("RRURRRRR", {testing::TwirlLine(3), "\t\t{ \"eventType\": \"Twirl\" },",
                                                     "\t\t{ \"floor\": 4, \"eventType\": \"tw\" },"}),
                              "2\n1\n1\n4\n100\n");
  EXPECT_NE(reversals.output.find(Bpm(2, "50.000000")), std::string::npos);
  EXPECT_EQ(reversals.output.find(Bpm(3, "150.000000")), std::string::npos);  // counter-clockwise from 3
}

// A second run over the same range shows: standard error tells how many
// floors inside the circles already held a BPM event.
TEST(SpeedPassTest, TellsOfFloorsThatAlreadyHadABpm) {
  // These events carry no beatsPerMinute, so the count has to rest on the speed type alone.
  auto set = [](int floor, const char* type) {
    return "\t\t{ \"floor\": " + std::to_string(floor) + ", \"eventType\": \"SetSpeed\", \"speedType\": \"" + type +
           "\" },";
  };
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    std::string circles;
    const char* told;  // nullptr: nothing said
  };
  // In the first case floors 1 and 3 count and the multiplier on 2 does not, which makes 2
  // although floor 1 has two events. In the overlapping case floor 2 lies in both circles and
  // counts once, floor 4 counts and floor 5 is outside, again 2. In the last case floor 4 stays
  // out because its first speedType is Multiplier and the repeated key is ignored, which leaves 3.
  const std::vector<Case> cases = {
      {"two floors, one of them twice", {set(1, "Bpm"), set(1, "Bpm"), set(2, "Multiplier"), set(3, "Bpm")},
       "1\n1\n4\n100\n", "타일 2개에는 이미 BPM"},
      {"overlapping circles count a floor once", {set(2, "Bpm"), set(4, "Bpm"), set(5, "Bpm")},
       "2\n1\n3\n100\n2\n4\n100\n", "타일 2개에는 이미 BPM"},
      {"outside every circle", {set(4, "Bpm")}, "1\n1\n3\n100\n", nullptr},
      {"no circle", {set(1, "Bpm")}, "0\n", nullptr},
      {"multipliers only", {set(1, "Multiplier")}, "1\n1\n4\n100\n", nullptr},
      // Whatever its type and whether it is on, a member whose own speed
      // type is "Bpm" counts, written the usual way or not.
      {"a usual speed event, a disabled one, another event with the key",
       {"\t\t{ \"floor\": 1, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 90 },",
        "\t\t{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 90, "
        "\"active\": false },",
        "\t\t{ \"floor\": 3, \"eventType\": \"MoveCamera\", \"speedType\": \"Bpm\" },",
        "\t\t{ \"floor\": 4, \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"bpmMultiplier\": 2, "
        "\"speedType\": \"Bpm\" },"},
       "1\n1\n4\n100\n", "타일 3개에는 이미 BPM"},
  };
  for (const auto& c : cases) {
    auto result = RunOnLevel(MakeLevel("RRURRR", c.actions), "2\n" + c.circles);
    ASSERT_EQ(result.status, 0) << c.name << result.err;
    // Checked both ways, so a notice where none is due fails as well.
    EXPECT_EQ(result.err.find("이미 BPM") != std::string::npos, c.told != nullptr) << c.name << result.err;
    if (c.told != nullptr) {
      EXPECT_NE(result.err.find(c.told), std::string::npos) << c.name << result.err;
    }
  }
}

TEST(SpeedPassTest, ReportsEveryEventWithItsCircle) {
  struct Circles : CircleSource {
    int32_t AskCircleCount(int32_t) override { return 2; }
    Circle AskCircle(int32_t number, int32_t, CircleLimits&) override { return number == 1 ? Circle{1, 2, 100} : Circle{3, 3, 90}; }
  } circles;
  struct Changes : ChangeListener {
    void OnChange(const LevelChange& change) override {
      EXPECT_EQ(change.kind, LevelChange::Kind::kInserted);
      // An inserted event has no earlier place, so both floors must be the same.
      EXPECT_EQ(change.floor, change.new_floor);
      rows.push_back(std::to_string(change.floor) + " " + std::string(change.type) + " " + std::string(change.value) +
                     " " + std::to_string(change.circle));
    }
    std::vector<std::string> rows;
  } changes;
  struct Lines : EventLineSink {
    // The event lines are dropped, since only what the listener hears is compared.
    void WriteEventLine(std::string_view) override {}
  } lines;
  SpeedPass pass(circles, &changes);
  // The tiles have to come before the end of the actions, because the events are worked out there
  // from the path's angles.
  pass.OnLetterTiles("RRURR");
  pass.OnActionsEnd(lines);
  // Circle 2 runs at 90, and floor 3 takes one and a half times that: 135.
  EXPECT_EQ(changes.rows,
            (std::vector<std::string>{"1 Bpm 100.000000 1", "2 Bpm 50.000000 1", "3 Bpm 135.000000 2"}));
}

// Generated paths of every tile letter, the special tiles and midspins
// among them, as levels are made: a circle over the whole path is taken at
// an everyday BPM (headings a rounding error off a reversal once made it
// refuse any BPM below millions), and no event it writes reads 0.
TEST(SpeedPassTest, WholePathCirclesOnGeneratedPathsTakeAnEverydayBpm) {
  const std::string letters = "RJETUGQHLNZFDBCM5678";
  uint32_t seed = 7;
  for (int level = 0; level < 30; ++level) {
    std::string path;
    for (int k = 0; k < 2000; ++k) {
      seed = seed * 1664525u + 1013904223u;
      bool midspin = k % 40 == 39 && path.back() != '!';
      path += midspin ? '!' : letters[(seed >> 8) % letters.size()];
    }
    path += "RR";
    // Turning the other way from the first tile on, where it showed most.
    std::vector<std::string> actions = {testing::TwirlLine(1)};
    std::string answers = "2\n1\n1\n" + std::to_string(path.find_last_not_of('!')) + "\n180\n";
    auto result = RunOnLevel(MakeLevel(path, actions), answers);
    ASSERT_EQ(result.status, 0) << path << ": " << result.err;
    EXPECT_EQ(result.output.find("\"beatsPerMinute\": 0.000000"), std::string::npos) << path;
  }
}

TEST(SpeedPassTest, LongCircleRunsInLinearTime) {
  // Two hundred thousand tiles with a new travel angle at most tiles; a
  // walk over the path per tile would not finish within the test's time.
  std::string path;
  // Four letters 50,000 times and two more make 200,002 tiles, so the circle runs from floor 1 to
  // 200,001, the last floor with a tile after it.
  for (int i = 0; i < 50'000; ++i) path += "RUL5";
  path += "RR";
  auto result = RunOnLevel(MakeLevel(path, {}), "2\n1\n1\n" + std::to_string(path.size() - 1) + "\n100\n");
  ASSERT_EQ(result.status, 0);
  // More than 50 bytes for each tile can only be reached if event lines were written along the
  // whole circle.
  EXPECT_GT(result.output.size(), path.size() * 50);
}

// Circles that share tiles: the later one's events stand last there. A
// line a pair; circles that only touch share nothing.
TEST(SpeedPassTest, OverlappingCirclesAreNamed) {
  const std::string level = LevelWith("RRRRRRRRRRRRRR", "\"bpm\": 100", {});
  struct Case {
    const char* name;
    std::vector<Circle> circles;
    std::vector<std::string> lines;
  };
  auto line = [](int earlier, int later, int first, int last) {
    return "Circles " + std::to_string(earlier) + " and " + std::to_string(later) + " overlap on tiles " +
           std::to_string(first) + " to " + std::to_string(last) + ": there the BPM events of circle " +
           std::to_string(later) + " stand last and override those of circle " + std::to_string(earlier) + ".\n";
  };
  const std::vector<Case> cases = {
      {"overlapping", {{1, 8, 150}, {5, 12, 100}}, {line(1, 2, 5, 8)}},
      {"given the other way round", {{5, 12, 100}, {1, 8, 150}}, {line(1, 2, 5, 8)}},
      {"touching", {{1, 8, 150}, {9, 12, 100}}, {}},
      {"one inside another, and an empty circle", {{1, 12, 150}, {3, 4, 100}, {6, 5, 90}, {4, 9, 120}},
       {line(1, 2, 3, 4), line(1, 4, 4, 9), line(2, 4, 4, 4)}},
  };
  for (const auto& c : cases) {
    Outcome run = RunWith(level, Speed(c.circles));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    size_t count = 0;
    for (size_t at = run.err.find(" overlap on "); at != std::string::npos; at = run.err.find(" overlap on ", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, c.lines.size()) << c.name << ": " << run.err;
    for (const auto& expected : c.lines) EXPECT_NE(run.err.find(expected), std::string::npos) << c.name << ": " << run.err;
  }
  // Many circles on the same tiles: the first pairs, then how many more.
  Outcome many = RunWith(level, Speed(std::vector<Circle>(150, Circle{1, 13, 150})));
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_NE(many.err.find("... and 11075 more overlaps\n"), std::string::npos) << many.err;
}

// A restoring event is an inserted event like the others: the same line,
// and the array's last line without a comma where the array had none.
TEST(SpeedPassTest, RestoringEventsAreOrdinaryLines) {
  const std::string level = testing::MakeLevel("RRRRRR", {"\t\t{ \"floor\": 1, \"eventType\": \"Twirl\" }"});
  Outcome run = RunWith(level, Speed({{1, 2, 200}}, /*restore=*/true));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.output.find(Crlf("\t\t{ \"floor\": 3, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", "
                                 "\"beatsPerMinute\": 100.000000, \"bpmMultiplier\": 1}\n\t]")),
            std::string::npos)
      << run.output;
}

// A disabled twirl turns nothing: the circle's events are those of the
// same level without it.
TEST(SpeedPassTest, ADisabledTwirlTurnsNothing) {
  const std::string twirl = "{ \"floor\": 3, \"eventType\": \"Twirl\", \"active\": false }";
  const std::string other = "{ \"floor\": 1, \"eventType\": \"Flash\" }";
  Outcome with = RunWith(LevelWith("RRURRR", "\"bpm\": 100", {other, twirl}), Speed({{1, 4, 100}}));
  Outcome without = RunWith(LevelWith("RRURRR", "\"bpm\": 100", {other}), Speed({{1, 4, 100}}));
  Outcome enabled = RunWith(LevelWith("RRURRR", "\"bpm\": 100", {other, "{ \"floor\": 3, \"eventType\": \"Twirl\" }"}),
                        Speed({{1, 4, 100}}));
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.changes, without.changes);
  EXPECT_NE(enabled.changes, without.changes);
}

TEST(TilePathTest, LastCircleFloorLeavesATileAfterEveryRun) {
  struct Case {
    const char* letters;
    int32_t last;
  };
  // In each case the answer is the place, counted from 0, of the last tile that is not a midspin:
  // R!R! has it at 2, RR!! at 1, and a path without such a tile gives 0.
  for (const Case& c : {Case{"", 0}, Case{"R", 0}, Case{"RR", 1}, Case{"RR!!", 1}, Case{"R!R!", 2},
                        Case{"!!!", 0}}) {
    TilePath path;
    path.AddLetters(c.letters);
    EXPECT_EQ(path.LastCircleFloor(), c.last) << c.letters;
  }
  TilePath angles;
  const double headings[] = {0, 90, kMidspinHeading, 180, kMidspinHeading};
  angles.AddHeadings(headings);
  // The heading 180 stands at place 3 with only a midspin after it, so headings follow the same
  // rule as letters.
  EXPECT_EQ(angles.LastCircleFloor(), 3);
  // is_angle_tile counts tiles from 0, so 2 is the first midspin heading.
  EXPECT_TRUE(angles.is_angle_tile(0));
  EXPECT_FALSE(angles.is_angle_tile(2));
}

}  // namespace
}  // namespace tiletune
