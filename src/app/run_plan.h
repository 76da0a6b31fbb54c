// What a run will read and write, worked out and checked once, after the
// questions and before any byte is copied: the level, the pass, the output's
// name and the lists written beside it. A dry run is this plan carried out
// with nothing written; it refuses what the real run would refuse.
#ifndef TILETUNE_APP_RUN_PLAN_H_
#define TILETUNE_APP_RUN_PLAN_H_

#include <optional>
#include <string>

#include "app/messages.h"
#include "platform/file_system.h"

namespace tiletune {

struct RunPlan {
  // What the person chose, by option or answer.
  struct Choices {
    std::string level_name;
    bool midspin = false;
    std::optional<std::string> output_path;  // a file, or a folder for the pass's own name
    std::optional<std::string> changes_path;
    std::optional<std::string> timeline_path;
    std::optional<std::string> times_path;
    bool dry_run = false;
  };

  std::string level_name;
  bool midspin = false;
  std::string output_name;
  std::optional<std::string> changes_path;
  std::optional<std::string> timeline_path;
  std::optional<std::string> times_path;
  bool dry_run = false;
};

// Names the output and checks that no file the run writes takes the place
// of the level or of another the run writes. Throws RunError with the
// refusal.
RunPlan PlanRun(const RunPlan::Choices& choices, FileSystem& files, const Messages& messages);

}  // namespace tiletune

#endif  // TILETUNE_APP_RUN_PLAN_H_
