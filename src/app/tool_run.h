// One run of the tool, from the first question to the closing message,
// against whatever console, answers and files it is given.
#ifndef TILETUNE_APP_TOOL_RUN_H_
#define TILETUNE_APP_TOOL_RUN_H_

#include <istream>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/file_system.h"

namespace tiletune {

struct RunOptions {
  // The level to read; the file-name question is skipped when given.
  std::optional<std::string> level_name;
  // Where to write: a file, or a directory for the pass's own name in it.
  // By default the pass's own name in the current directory.
  std::optional<std::string> output_path;
};

// Runs the dialogue and the chosen pass; returns the exit status.
int RunTool(Console& console, std::istream& answers, FileSystem& files, const RunOptions& options = {});

}  // namespace tiletune

#endif  // TILETUNE_APP_TOOL_RUN_H_
