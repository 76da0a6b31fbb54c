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

// Runs the dialogue and the chosen pass; returns the exit status. When
// `level_name` is given the file-name question is skipped.
int RunTool(Console& console, std::istream& answers, FileSystem& files,
            const std::optional<std::string>& level_name = std::nullopt);

}  // namespace tiletune

#endif  // TILETUNE_APP_TOOL_RUN_H_
