// The command line: nothing (ask for everything), a level file, where to
// write, or a request for help or the version.
#ifndef TILETUNE_APP_COMMAND_LINE_H_
#define TILETUNE_APP_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "app/tool_run.h"

namespace tiletune {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  RunOptions run;     // kRun: the level and the output, when given
  std::string error;  // kUsageError: what was wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tiletune

#endif  // TILETUNE_APP_COMMAND_LINE_H_
