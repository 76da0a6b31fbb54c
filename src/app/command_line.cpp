#include "app/command_line.h"

#include "app/messages.h"

namespace tiletune {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_done = false;
  for (const std::string& arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "-h" || arg == "--help")) {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kHelp;
    } else if (!options_done && arg == "--version") {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kVersion;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return {CommandLine::Action::kUsageError, std::nullopt, messages::UnknownOption(arg)};
    } else if (line.level_name) {
      return {CommandLine::Action::kUsageError, std::nullopt,
              messages::SecondLevelFile(arg)};
    } else {
      line.level_name = arg;
    }
  }
  return line;
}

}  // namespace tiletune
