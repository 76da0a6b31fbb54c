// Small levels with speed events, and whole runs of the tool on them that
// keep every file they write: for the tests of the level's speed by floor
// and of the passes that change it.
#ifndef TILETUNE_TESTS_SPEED_LEVELS_H_
#define TILETUNE_TESTS_SPEED_LEVELS_H_

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/tool_run.h"
#include "test_support.h"

namespace tiletune::testing {

inline constexpr char kLevel[] = "level.adofai";
inline constexpr char kTimeline[] = "timeline.csv";

struct Outcome {
  int status;
  std::string err;
  std::string output;
  std::string timeline;
  std::string changes;
};

inline Outcome RunWith(const std::string& level, RunOptions options) {
  MemoryFileSystem fs;
  fs.files[kLevel] = level;
  FakeConsole console;
  std::istringstream answers;
  options.level_name = kLevel;
  options.timeline_path = kTimeline;
  options.changes_path = "changes.csv";
  options.language = Language::kEnglish;
  if (!options.pass) options.pass = RunOptions::Pass::kSpeed;
  int status = RunTool(console, answers, fs, options);
  std::string output = options.pass == RunOptions::Pass::kMidspin ? "less_midspin_bug.adofai" : "get_speed.adofai";
  return {status, console.err, fs.files[output], fs.files[kTimeline], fs.files["changes.csv"]};
}

inline RunOptions Speed(std::vector<Circle> circles = {}, bool restore = false) {
  RunOptions options;
  options.pass = RunOptions::Pass::kSpeed;
  options.circles = std::move(circles);
  options.restore_bpm = restore;
  return options;
}

inline RunOptions Midspin() {
  RunOptions options;
  options.pass = RunOptions::Pass::kMidspin;
  return options;
}

// A level with `settings` as its settings object's members.
inline std::string LevelWith(const std::string& path, const std::string& settings, const std::vector<std::string>& actions) {
  std::string level = "{\n\t\"pathData\": \"" + path + "\",\n\t\"settings\": {" + settings + "},\n\t\"actions\": [\n";
  for (const auto& action : actions) level += "\t\t" + action + ",\n";
  return level + "\t]\n}\n";
}

inline std::string Bpm(int floor, const std::string& bpm, const std::string& extra = "") {
  return "{ \"floor\": " + std::to_string(floor) + ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", " +
         "\"beatsPerMinute\": " + bpm + ", \"bpmMultiplier\": 1" + extra + " }";
}

inline std::string Times(int floor, const std::string& multiplier, const std::string& extra = "") {
  return "{ \"floor\": " + std::to_string(floor) + ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", " +
         "\"beatsPerMinute\": 100, \"bpmMultiplier\": " + multiplier + extra + " }";
}

// The floors, outside the midspin tiles and the tiles before them, whose
// BPM after the pass differs from the level's own, by the timeline's rows.
inline std::vector<int> FloorsOffTheirSpeed(const std::string& timeline, const std::string& path) {
  std::vector<bool> meant(path.size() + 1, false);
  for (size_t k = 0; k < path.size(); ++k) {
    if (path[k] == '!') meant[k] = meant[k + 1] = true;  // floors k and k + 1
  }
  std::map<int, std::pair<std::string, std::string>> rows;
  std::istringstream lines(timeline);
  std::string row;
  std::getline(lines, row);
  while (std::getline(lines, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    size_t first = row.find(',');
    size_t second = row.find(',', first + 1);
    rows[std::stoi(row)] = {row.substr(first + 1, second - first - 1), row.substr(second + 1)};
  }
  std::vector<int> off;
  std::pair<std::string, std::string> speeds;
  for (int floor = 0; floor <= static_cast<int>(path.size()); ++floor) {
    if (rows.count(floor)) speeds = rows[floor];
    if (!meant[floor] && speeds.first != speeds.second) off.push_back(floor);
  }
  return off;
}

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_SPEED_LEVELS_H_
