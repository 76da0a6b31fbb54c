#include "app/run_plan.h"

#include <algorithm>
#include <vector>

#include "base/run_error.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"

namespace tiletune {

namespace {

// Names that lead to one file, or to one name a file will take: by what
// they reach, not by how they are spelt, as a file that does not exist
// yet has no other identity.
bool NameTheSameFile(FileSystem& files, const std::string& a, const std::string& b) {
  return files.IsSamePlace(a, b) || files.IsSameFile(a, b);
}

std::string OutputName(FileSystem& files, const std::optional<std::string>& output_path, const char* pass_name) {
  if (!output_path) return pass_name;
  const std::string& path = *output_path;
  if (!files.IsDirectory(path)) return path;
  bool separated = !path.empty() && (path.back() == '/' || path.back() == '\\');
  return path + (separated ? "" : "/") + pass_name;
}

}  // namespace

RunPlan PlanRun(const RunPlan::Choices& choices, FileSystem& files, const Messages& messages) {
  RunPlan plan;
  plan.level_name = choices.level_name;
  plan.midspin = choices.midspin;
  plan.output_name = OutputName(files, choices.output_path, choices.midspin ? kMidspinOutputName : kSpeedOutputName);
  plan.changes_path = choices.changes_path;
  plan.timeline_path = choices.timeline_path;
  plan.times_path = choices.times_path;
  plan.dry_run = choices.dry_run;
  // A dry run checks every name as the run it tries would, and refuses
  // what that run would refuse: it differs only in writing nothing.
  if (files.IsSameFile(plan.level_name, plan.output_name)) {
    // Named as the person gave it: the -o that leads to the level (a link
    // to it, say) is what they must change.
    throw RunError(messages.InputIsOutput(choices.output_path ? plan.output_name : plan.level_name));
  }
  // The list of changes must not take the place of the level, nor of the
  // output it describes.
  if (plan.changes_path) {
    const std::string& path = *plan.changes_path;
    if (files.IsSameFile(plan.level_name, path)) throw RunError(messages.ChangesIsLevel(path));
    if (NameTheSameFile(files, path, plan.output_name)) throw RunError(messages.ChangesIsOutput(path));
  }
  // Nor may the timeline, nor the times, take the place of any file named
  // before it.
  std::vector<const std::string*> earlier = {&plan.level_name, &plan.output_name};
  if (plan.changes_path) earlier.push_back(&*plan.changes_path);
  auto taken = [&](const std::string& path) {
    return std::any_of(earlier.begin(), earlier.end(),
                       [&](const std::string* name) { return NameTheSameFile(files, path, *name); });
  };
  if (plan.timeline_path) {
    if (taken(*plan.timeline_path)) throw RunError(messages.TimelineIsOutput(*plan.timeline_path));
    earlier.push_back(&*plan.timeline_path);
  }
  if (plan.times_path && taken(*plan.times_path)) throw RunError(messages.TimesIsOutput(*plan.times_path));
  return plan;
}

}  // namespace tiletune
