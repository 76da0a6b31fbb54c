#include "level/level_survey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "passes/midspin/midspin_pass.h"
#include "string_streams.h"

namespace tiletune {
namespace {

// Notes what the look hands on.
class Recorder : public LevelPass {
 public:
  void OnLetterTiles(std::string_view) override {}
  void OnAngleTiles(std::span<const double>) override {}
  std::optional<int32_t> OnActionMember(const ActionMember& member) override {
    members.emplace_back(member.text);
    floors.push_back(member.floor.value_or(-1));
    return std::nullopt;
  }
  void OnActionsEnd(EventLineSink&) override { ++ends; }
  void OnSettingsBpm(double bpm) override { bpms.push_back(bpm); }

  std::vector<std::string> members;
  std::vector<int32_t> floors;
  std::vector<double> bpms;
  int ends = 0;
};

// Every member of the actions array up to its closing bracket, as the copy
// would hand it, in reads of any size; nothing after the bracket.
TEST(LevelSurveyTest, HandsOnTheMembersUpToTheArraysEnd) {
  const std::string level =
      "{\"pathData\": \"RR!R\", \"settings\": {\"bpm\": 120}, \"actions\": [\n"
      "  {\"floor\": 1, \"eventType\": \"Twirl\"},\n  {\"eventType\": \"Flash\", \"floor\": 3},\n  {\"x\": 1}\n],"
      " \"decorations\": [{\"floor\": 2}], \"settings\": {\"bpm\": 90}}";
  for (size_t read : {size_t{1}, size_t{7}, SIZE_MAX}) {
    testing::StringSource in(level, read);
    Recorder recorder;
    ASSERT_TRUE(SurveyActions(in, recorder)) << read;
    EXPECT_EQ(recorder.members, (std::vector<std::string>{"{\"floor\": 1, \"eventType\": \"Twirl\"}",
                                                          "{\"eventType\": \"Flash\", \"floor\": 3}", "{\"x\": 1}"}));
    EXPECT_EQ(recorder.floors, (std::vector<int32_t>{1, 3, -1}));
    EXPECT_EQ(recorder.bpms, (std::vector<double>{120}));
    EXPECT_EQ(recorder.ends, 0);
  }
}

// A look that cannot reach the array's end says so, and refuses nothing:
// the copy meets the same level and says what it finds.
TEST(LevelSurveyTest, StopsUnfinishedWithoutRefusing) {
  const std::string actions = "\"actions\": [{\"floor\": 1, \"eventType\": \"Twirl\"}, {\"floor\": 2}]";
  struct Case {
    const char* name;
    std::string level;
    SurveyLimits limits;
  };
  const Case cases[] = {
      {"no actions", "{\"pathData\": \"RR\"}", {}},
      {"cut inside the array", "{\"pathData\": \"RR\", \"actions\": [{\"floor\": 1}, ", {}},
      {"beyond the bytes it may read", "{\"pathData\": \"RR\", " + std::string(100, ' ') + actions + "}",
       {.longest_read = 50}},
      {"a member longer than it may hold", "{\"pathData\": \"RR\", " + actions + "}", {.longest_member = 10}},
  };
  for (const Case& c : cases) {
    testing::StringSource in(c.level, 16);
    Recorder recorder;
    EXPECT_FALSE(SurveyActions(in, recorder, c.limits)) << c.name;
  }
}

// The midspin pass told beforehand keeps the speed from the first member
// on; left undecided (a look that stopped), it can keep it only where no
// speed event was moved by the array's end, and says when it could not.
TEST(LevelSurveyTest, TheMidspinPassDecidedBeforeTheCopy) {
  const std::string moved_bpm =
      "{\"pathData\": \"RR!RR\", \"settings\": {\"bpm\": 100}, \"actions\": [\n"
      "{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 150, "
      "\"bpmMultiplier\": 1, \"angleOffset\": 0 }\n]}";
  auto run = [&](const SurveyLimits& limits, MidspinPass::Options* decided) {
    testing::StringSource path_in(moved_bpm);
    Path path;
    ReadLevelPath(path_in, path);
    testing::StringSource look(moved_bpm, 5);
    MidspinPass::Options options = MidspinPass::Decide(path, look, limits);
    *decided = options;
    PathTiles tiles = path.TakeTiles();
    MidspinPass pass(nullptr, options);
    testing::StringSource in(moved_bpm);
    testing::StringSink sink;
    LineWriter out(sink);
    LevelCopy(pass, out).Run(in, &tiles);
    out.Flush();
    return std::make_pair(pass.kept_speed(), pass.speed_kept_too_late());
  };
  MidspinPass::Options options;
  EXPECT_EQ(run({}, &options), std::make_pair(true, false));
  EXPECT_TRUE(options.decided);
  ASSERT_TRUE(options.usual_aftermath.has_value());
  EXPECT_EQ(options.usual_aftermath->floor, 4);
  EXPECT_EQ(run({.longest_read = 20}, &options), std::make_pair(false, true));
  EXPECT_FALSE(options.decided);
}

}  // namespace
}  // namespace tiletune
