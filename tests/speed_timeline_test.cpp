// The level's speed by floor, worked out by hand on small levels, and what
// the passes change in it: the summary's lines and the events that end a
// circle at the level's own BPM.
#include "passes/speed_timeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/line_writer.h"
#include "level/level_copy.h"
#include "passes/speed/speed_pass.h"
#include "real_levels.h"
#include "speed_levels.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::Bpm;
using testing::Crlf;
using testing::FakeConsole;
using testing::LevelWith;
using testing::MemoryFileSystem;
using testing::Outcome;
using testing::RunWith;
using testing::Speed;
using testing::Times;
using testing::kLevel;
using testing::kTimeline;

std::string Rows(const std::vector<std::string>& rows) {
  std::string csv = "floor,bpm_before,bpm_after\n";
  for (const auto& row : rows) csv += row + "\n";
  return Crlf(csv);
}

TEST(SpeedTimelineTest, TheLevelsOwnSpeedByFloor) {
  struct Case {
    const char* name;
    std::string level;
    std::vector<std::string> rows;
  };
  const std::string bpm100 = "\"bpm\": 100";
  const std::vector<Case> cases = {
      {"settings only", LevelWith("RRRR", bpm100, {}), {"0,100,100"}},
      {"a multiplier, then a BPM, then the other way round, on one floor",
       LevelWith("RRRRR", bpm100, {Times(2, "2"), Bpm(2, "150"), Bpm(3, "120"), Times(3, "0.5")}),
       {"0,100,100", "2,150,150", "3,60,60"}},
      {"events taken by floor, not by their place in the array",
       LevelWith("RRRRR", bpm100, {Times(4, "2"), Bpm(2, "150")}), {"0,100,100", "2,150,150", "4,300,300"}},
      {"a disabled event counts for nothing",
       LevelWith("RRRRR", bpm100, {Bpm(2, "150", ", \"active\": false"), Times(3, "2", ", \"active\": true")}),
       {"0,100,100", "3,200,200"}},
      {"an event without a speed type sets the BPM",
       LevelWith("RRRRR", bpm100,
                 {"{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 90, \"bpmMultiplier\": 4 }"}),
       {"0,100,100", "2,90,90"}},
      {"other events, and numbers that are not numbers, set nothing",
       LevelWith("RRRRR", bpm100,
                 {"{ \"floor\": 1, \"eventType\": \"Twirl\", \"beatsPerMinute\": 50 }",
                  "{ \"floor\": 2, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": \"50\" }"}),
       {"0,100,100"}},
      {"no usable bpm in the settings: unknown up to the first BPM event",
       LevelWith("RRRRR", "\"bpm\": \"fast\"", {Times(1, "2"), Bpm(3, "90"), Times(4, "2")}),
       {"0,,", "3,90,90", "4,180,180"}},
      {"only the settings' own bpm", LevelWith("RRRR", "\"inner\": {\"bpm\": 5}, \"bpm\": 120", {}), {"0,120,120"}},
      {"a multiplier that takes the BPM below the smallest number: unknown up to the next BPM event",
       LevelWith("RRRRRR", "\"bpm\": 1e-300", {Times(2, "1e-30"), Times(3, "1e30"), Bpm(4, "90")}),
       {"0,1e-300,1e-300", "2,,", "4,90,90"}},
      {"a multiplier of 0 is the level's own 0", LevelWith("RRRR", bpm100, {Times(2, "0")}), {"0,100,100", "2,0,0"}},
      {"events past the path take no effect", LevelWith("RRRR", bpm100, {Bpm(9, "50")}), {"0,100,100"}},
      // Most events are read where they are nearly always written, right
      // after the floor; any other order is read by the member's first own
      // keys all the same.
      {"keys in another order, and a key's first value counts",
       LevelWith("RRRRRR", bpm100,
                 {"{ \"eventType\": \"Twirl\", \"floor\": 1, \"eventType\": \"SetSpeed\", \"beatsPerMinute\": 50 }",
                  "{ \"eventType\": \"SetSpeed\", \"floor\": 2, \"eventType\": \"Twirl\", \"beatsPerMinute\": 60 }",
                  "{\"floor\":3,\"eventType\":\"SetSpeed\",\"speedType\":\"Multiplier\",\"bpmMultiplier\":2}",
                  "{ \"floor\": 4, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 70, "
                  "\"beatsPerMinute\": 10 }",
                  "{ \"floor\": 5, \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"bpmMultiplier\": "
                  "3, \"speedType\": \"Bpm\" }",
                  "{ \"floor\": 5, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 1, "
                  "\"active\": false, \"active\": true }"}),
       {"0,100,100", "2,60,60", "3,120,120", "4,70,70", "5,210,210"}},
  };
  for (const auto& c : cases) {
    Outcome run = RunWith(c.level, Speed());
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.timeline, Rows(c.rows)) << c.name;
  }
}

class NoCircles : public CircleSource {
 public:
  int32_t AskCircleCount(int32_t) override { return 0; }
  Circle AskCircle(int32_t, int32_t, CircleLimits&) override { return {}; }
};

// The settings' bpm is read wherever the blocks split it, a long one too.
TEST(SpeedTimelineTest, TheSettingsBpmAcrossBlocks) {
  struct Case {
    std::string bpm;
    double value;
  };
  const Case cases[] = {{"123.25", 123.25}, {"1" + std::string(99, '0'), 1e99}};
  for (const auto& c : cases) {
    const std::string level = LevelWith("RRRR", "\"inner\": {\"bpm\": 5}, \"bpm\": " + c.bpm, {});
    for (size_t block : {1, 2, 3, 7, 64}) {
      testing::StringSource in(level);
      testing::StringSink sink;
      LineWriter out(sink);
      NoCircles circles;
      SpeedPass pass(circles);
      LevelCopy(pass, out, {.block_size = block}).Run(in);
      EXPECT_EQ(pass.timeline().start_bpm(), c.value) << c.bpm << ", blocks of " << block;
    }
  }
}

TEST(SpeedTimelineTest, WhatACircleChangesBeyondItsEnd) {
  const std::string bpm100 = "\"bpm\": 100";
  struct Case {
    const char* name;
    std::string level;
    std::vector<Circle> circles;
    std::string line;  // the summary's line about it, or "" for none
  };
  const std::vector<Case> cases = {
      {"up to the end of the path", LevelWith("RRRRRRRR", bpm100, {}), {{2, 4, 200}},
       "After circle 1, from tile 5 on, 4 tiles run at 200 BPM where the level ran at 100."},
      {"up to the level's next BPM event, through its multipliers",
       LevelWith("RRRRRRRR", bpm100, {Times(6, "2"), Bpm(7, "100")}), {{2, 4, 200}},
       "After circle 1, from tile 5 on, 2 tiles run 2 times as fast as before (200 BPM where 100 at first)."},
      {"up to the next circle", LevelWith("RRRRRRRR", bpm100, {}), {{2, 3, 200}, {6, 7, 100}},
       "After circle 1, from tile 4 on, 2 tiles run at 200 BPM where the level ran at 100."},
      {"a BPM event of the level on the floor after the circle", LevelWith("RRRRRRRR", bpm100, {Bpm(5, "80")}),
       {{2, 4, 200}}, ""},
      {"a circle at the level's own speed", LevelWith("RRRRRRRR", bpm100, {}), {{2, 4, 100}}, ""},
      {"the next circle begins right after it", LevelWith("RRRRRRRR", bpm100, {}), {{2, 3, 200}, {4, 7, 100}},
       ""},
      {"the speed there is unknown", LevelWith("RRRRRRRR", "", {}), {{2, 4, 200}}, ""},
  };
  for (const auto& c : cases) {
    Outcome run = RunWith(c.level, Speed(c.circles));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    if (c.line.empty()) {
      EXPECT_EQ(run.err.find("After circle"), std::string::npos) << c.name << ": " << run.err;
    } else {
      EXPECT_NE(run.err.find(c.line + "\n"), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

TEST(SpeedTimelineTest, RestoringEndsEachCircleAtTheLevelsBpm) {
  const std::string level = LevelWith("RRRRRRRRRR", "\"bpm\": 100", {Times(5, "3"), Bpm(8, "90")});
  struct Case {
    const char* name;
    std::vector<Circle> circles;
    std::vector<std::string> restored;  // the changes' rows of the restoring events
  };
  const std::vector<Case> cases = {
      {"the BPM the floor after it had, its own events included", {{2, 4, 200}},
       {"inserted,5,,Bpm,300.000000,1,restore"}},
      {"none inside a later circle, nor an earlier one", {{6, 7, 50}, {2, 5, 200}},
       {"inserted,8,,Bpm,90.000000,1,restore"}},
      {"an empty circle has none", {{4, 2, 200}}, {}},
      {"circles that end on one floor share one", {{2, 4, 200}, {3, 4, 150}}, {"inserted,5,,Bpm,300.000000,1,restore"}},
  };
  for (const auto& c : cases) {
    Outcome run = RunWith(level, Speed(c.circles, /*restore=*/true));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    std::string rows;
    for (const auto& row : c.restored) rows += row + "\r\n";
    size_t first_restore = run.changes.find(",restore\r\n", run.changes.find('\n'));
    size_t restores = 0;
    for (size_t at = first_restore; at != std::string::npos; at = run.changes.find(",restore\r\n", at + 1)) ++restores;
    EXPECT_EQ(restores, c.restored.size()) << c.name << ": " << run.changes;
    if (c.restored.empty()) {
      EXPECT_EQ(first_restore, std::string::npos) << c.name;
    } else {
      ASSERT_NE(first_restore, std::string::npos) << c.name << ": " << run.changes;
      // The restoring events come last, after every circle's own.
      EXPECT_TRUE(run.changes.ends_with(rows)) << c.name << ": " << run.changes;
    }
    EXPECT_EQ(run.err.find("After circle"), std::string::npos) << c.name << ": " << run.err;
    // The total counts every event written, the restoring ones too.
    size_t inserted = 0;
    for (size_t at = run.changes.find("\ninserted,"); at != std::string::npos; at = run.changes.find("\ninserted,", at + 1)) {
      ++inserted;
    }
    EXPECT_NE(run.err.find("BPM events inserted in all: " + std::to_string(inserted) + "."), std::string::npos)
        << c.name << ": " << run.err;
  }
}

// Every number the tool writes, into the level, either CSV or a message, is
// finite and says what it is: a BPM past the largest number is unknown from
// there on, a BPM below what an event can show gets no restoring event,
// and a tiny one is told as itself, not as 0.
TEST(SpeedTimelineTest, EveryNumberWrittenIsFiniteAndWhatItSays) {
  const std::string huge = "\"bpm\": 1e308";
  struct Case {
    const char* name;
    std::string level;
    std::vector<std::string> rows;  // some of the timeline's rows
    std::string line;               // in the summary
  };
  const std::vector<Case> cases = {
      {"multipliers past the largest number", LevelWith("RRRRURRRRRRR", huge, {Times(6, "2")}), {"6,,", "7,,100"},
       "Circles not returned to the level's BPM, as it is unknown there: 1."},
      {"and a multiplier of 0 after them", LevelWith("RRRRURRRRRRR", huge, {Times(6, "2"), Times(8, "0")}),
       {"6,,", "7,,100", "8,,0"}, "Circles not returned to the level's BPM, as it is unknown there: 1."},
      {"a BPM no event can show", LevelWith("RRRRURRRRRRR", "\"bpm\": 100", {Bpm(9, "0.0000001")}),
       {"9,1e-07,1e-07"}, "as it is below 0.000001 there, which no BPM event can set: 1."},
      {"a BPM below 0", LevelWith("RRRRURRRRRRR", "\"bpm\": 100", {Bpm(9, "-5")}), {"9,-5,-5"},
       "as it is below 0.000001 there, which no BPM event can set: 1."},
  };
  for (const auto& c : cases) {
    Outcome run = RunWith(c.level, Speed({{7, 8, 100}}, /*restore=*/true));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    for (const std::string& text : {run.output, run.timeline, run.changes, run.err}) {
      for (const char* word : {"inf", "nan", "INF", "NAN", "Bpm,0.000000", "Bpm,-"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << c.name << ": " << word << " in " << text;
      }
    }
    for (const auto& row : c.rows) EXPECT_NE(run.timeline.find("\n" + row + "\r\n"), std::string::npos) << c.name << run.timeline;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.changes.find(",restore\r\n", run.changes.find('\n')), std::string::npos) << c.name << ": "
                                                                                          << run.changes;
  }
}

// What the midspin pass changed beyond its pairs, against the speed before
// and after worked out floor by floor, on random timelines: the level's own
// BPMs and multipliers, some moved a floor up, the pairs with or without
// their 20. The weighing passes over the floors where nothing but the
// level's own events acts; this holds it to every floor.
// Moved events told again as left on their floors make the very timeline
// that telling them so at first makes: the same points before and after,
// the same floors setting their own BPM, over levels with events on every
// side of those that stay.
TEST(SpeedTimelineTest, EventsLeftOnTheirFloorsAsIfToldSo) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const bpms[] = {"100", "150", "200"};
  const char* const multipliers[] = {"2", "0.5"};
  for (int round = 0; round < 200; ++round) {
    const int32_t last = 3 + pick(30);
    SpeedTimeline left, told;
    for (SpeedTimeline* timeline : {&left, &told}) {
      timeline->SetStartBpm(100);
      timeline->SetLastFloor(last);
    }
    std::vector<std::string> texts;
    std::vector<bool> stays;
    int32_t in_order = 0;
    for (int k = pick(40); k > 0; --k) {
      // Mostly in floor order, as levels are, now and then not.
      if (pick(2) == 0 && in_order < last) ++in_order;
      const int32_t floor = pick(5) == 0 ? pick(last + 1) : in_order;
      texts.push_back(pick(2) == 0 ? Bpm(floor, bpms[pick(3)]) : Times(floor, multipliers[pick(2)]));
      const std::string_view text = texts.back();
      const ActionMember member{text, floor, text.find(','), true};
      const bool raised = pick(2) == 0;
      const bool stay = raised && pick(3) != 0;
      if (raised) stays.push_back(stay);
      left.AddLevelMember(member, raised);
      told.AddLevelMember(member, raised && !stay);
    }
    left.LeaveOnTheirFloors(stays);
    std::vector<SpeedTimeline::Point> left_points, told_points;
    left.ForEachPoint([&](const SpeedTimeline::Point& point) { left_points.push_back(point); });
    told.ForEachPoint([&](const SpeedTimeline::Point& point) { told_points.push_back(point); });
    ASSERT_EQ(left_points.size(), told_points.size()) << "round " << round;
    for (size_t k = 0; k < left_points.size(); ++k) {
      EXPECT_EQ(left_points[k].floor, told_points[k].floor) << "round " << round;
      EXPECT_EQ(left_points[k].before, told_points[k].before) << "round " << round;
      EXPECT_EQ(left_points[k].after, told_points[k].after) << "round " << round;
    }
    for (int32_t floor = 0; floor <= last; ++floor) {
      EXPECT_EQ(left.SetsOwnBpmOn(floor), told.SetsOwnBpmOn(floor)) << "round " << round << " floor " << floor;
    }
  }
}

TEST(SpeedTimelineTest, TheMidspinPairsAftermathFloorByFloor) {
  std::mt19937 random(43);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const bpms[] = {"100", "150", "200"};
  const char* const multipliers[] = {"2", "0.5", "20", "0.05"};
  for (int round = 0; round < 300; ++round) {
    const int32_t last = 5 + pick(40);
    SpeedTimeline timeline;
    if (pick(8) != 0) timeline.SetStartBpm(100);
    timeline.SetLastFloor(last);
    std::vector<int32_t> midspins;
    for (int32_t floor = 2; floor <= last; ++floor) {
      if (pick(6) == 0) midspins.push_back(floor);
    }
    std::vector<std::string> texts;
    for (int k = pick(12); k > 0; --k) {
      const int32_t floor = pick(last + 3);
      texts.push_back(pick(2) == 0 ? Bpm(floor, bpms[pick(3)]) : Times(floor, multipliers[pick(4)]));
      std::string_view text = texts.back();
      const size_t after_floor = text.find(',');
      timeline.AddLevelMember({text, floor, after_floor, true}, pick(4) == 0);
    }
    for (int32_t floor : midspins) {
      timeline.AddInserted(floor - 1, SpeedTimeline::Change::kMultiply, 0.05);
      if (pick(3) != 0) timeline.AddInserted(floor, SpeedTimeline::Change::kMultiply, 20);
    }
    // Each floor's speeds, from the points where either changes.
    std::vector<SpeedTimeline::Point> by_floor;
    timeline.ForEachPoint([&](const SpeedTimeline::Point& point) {
      while (!by_floor.empty() && static_cast<int32_t>(by_floor.size()) < point.floor) {
        by_floor.push_back(by_floor.back());
      }
      by_floor.push_back(point);
    });
    while (static_cast<int32_t>(by_floor.size()) <= last) by_floor.push_back(by_floor.back());
    std::optional<SpeedTimeline::MidspinAftermath> expected;
    for (int32_t floor = 0; floor <= last; ++floor) {
      const SpeedTimeline::Point& point = by_floor[static_cast<size_t>(floor)];
      bool meant = false;
      for (int32_t midspin : midspins) meant = meant || floor == midspin || floor == midspin - 1;
      if (meant || !point.before || !point.after || SameSpeed(*point.before, *point.after)) continue;
      if (!expected) expected = SpeedTimeline::MidspinAftermath{floor, point.before, point.after, 0};
      ++expected->floors;
    }
    std::optional<SpeedTimeline::MidspinAftermath> found = timeline.FindMidspinAftermath(midspins);
    ASSERT_EQ(found.has_value(), expected.has_value()) << "round " << round;
    if (!found) continue;
    EXPECT_EQ(found->floor, expected->floor) << "round " << round;
    EXPECT_EQ(found->before, expected->before) << "round " << round;
    EXPECT_EQ(found->after, expected->after) << "round " << round;
    EXPECT_EQ(found->floors, expected->floors) << "round " << round;
  }
}

// Many circles that end on one floor cost the timeline their number, not
// its square: a hundred thousand of them, each with its restoring event
// asked for, took minutes when every floor asked about walked every event
// on the floor before it.
TEST(SpeedTimelineTest, ManyCirclesOnOneFloorCostTheirNumberNotItsSquare) {
  constexpr int32_t kCount = 100'000;
  class SameCircles : public CircleSource {
   public:
    int32_t AskCircleCount(int32_t) override { return kCount; }
    Circle AskCircle(int32_t, int32_t, CircleLimits&) override { return {1, 8, 150}; }
  };
  testing::StringSource in(LevelWith("RRRRRRRRRRRR", "\"bpm\": 100", {}));
  testing::StringSink sink;
  LineWriter out(sink);
  SameCircles circles;
  SpeedPass pass(circles, nullptr, {.restore_bpm = true});
  LevelCopy(pass, out).Run(in);
  out.Flush();
  EXPECT_LE(pass.timeline().events_walked(), uint64_t{4} * kCount) << pass.timeline().events_walked();
  // Each circle's one event, and one restoring event for all of them.
  const std::string restoring = "{ \"floor\": 9, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", "
                                "\"beatsPerMinute\": 100.000000,";
  EXPECT_NE(sink.text().find(restoring), std::string::npos);
  EXPECT_EQ(sink.text().find(restoring), sink.text().rfind(restoring));
}

// On the real levels beside the project: the speed pass with a few circles
// and the restoring events leaves every floor after each circle at the
// level's own speed.
TEST(SpeedTimelineTest, RealLevels) {
  if (!testing::RealLevelsHere()) {
    GTEST_SKIP() << "no " << testing::RealLevelsFolder() << ": the real levels are not here";
  }
  for (const testing::RealLevel& level : testing::ReadRealLevels()) {
    const std::string& name = level.name;
    const std::vector<Circle> circles = {{5, 9, 150}, {3, 4, 120}};
    Outcome speed = RunWith(level.bytes, Speed(circles, /*restore=*/true));
    if (speed.status != 0) continue;  // too short for these circles
    EXPECT_EQ(speed.err.find("After circle"), std::string::npos) << name << ": " << speed.err;
    std::istringstream rows(speed.timeline);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
      int floor = std::stoi(row);
      if (floor < 10) continue;
      std::string values = row.substr(row.find(',') + 1);
      values.pop_back();  // the CR
      size_t comma = values.find(',');
      EXPECT_EQ(values.substr(0, comma), values.substr(comma + 1)) << name << ", floor " << floor;
    }
  }
}

TEST(SpeedTimelineTest, LettersClassicEndToEnd) {
  const std::filesystem::path level = testing::RealLevelsFolder() / "letters-classic.adofai";
  if (!std::filesystem::exists(level)) GTEST_SKIP() << "no " << level << ": the real levels are not here";
  const std::string bytes = testing::ReadLevelFile(level);
  // The level's own multipliers take both speeds elsewhere after the
  // circle: the line names their ratio and the first pair.
  struct Case {
    Circle circle;
    const char* line;
  };
  const Case cases[] = {
      {{41, 52, 180}, "After circle 1, from tile 53 on, 514 tiles run 0.33 times as fast as before (90 BPM where 270 "
                      "at first)."},
      {{490, 530, 150}, "After circle 1, from tile 531 on, 36 tiles run 1.11 times as fast as before (75 BPM where "
                        "67.5 at first)."},
      {{30, 60, 200}, "After circle 1, from tile 61 on, 506 tiles run 0.74 times as fast as before (200 BPM where "
                      "270 at first)."},
  };
  for (const Case& c : cases) {
    Outcome plain = RunWith(bytes, Speed({c.circle}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find(c.line), std::string::npos) << plain.err;
  }
  Outcome restored = RunWith(bytes, Speed({{41, 52, 180}}, /*restore=*/true));
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.err.find("After circle"), std::string::npos) << restored.err;
  EXPECT_NE(restored.changes.find("inserted,53,,Bpm,270.000000,1,restore\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tiletune
