#include "app/command_line.h"

#include "app/messages.h"

namespace tiletune {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  auto usage_error = [](std::string error) {
    CommandLine wrong;
    wrong.action = CommandLine::Action::kUsageError;
    wrong.error = std::move(error);
    return wrong;
  };
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool option = !options_done && arg.size() > 1 && arg[0] == '-';
    if (option && arg == "--") {
      options_done = true;
    } else if (option && (arg == "-h" || arg == "--help")) {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kHelp;
    } else if (option && arg == "--version") {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kVersion;
    } else if (option && (arg == "-o" || arg == "--output")) {
      if (i + 1 == args.size()) return usage_error(messages::MissingOutput(arg));
      if (line.run.output_path) return usage_error(messages::SecondOutput(args[i + 1]));
      line.run.output_path = args[++i];
    } else if (option && arg.starts_with("--output=")) {
      if (line.run.output_path) return usage_error(messages::SecondOutput(arg.substr(9)));
      line.run.output_path = arg.substr(9);
    } else if (option) {
      return usage_error(messages::UnknownOption(arg));
    } else if (line.run.level_name) {
      return usage_error(messages::SecondLevelFile(arg));
    } else {
      line.run.level_name = arg;
    }
  }
  if (line.run.output_path && line.run.output_path->empty()) return usage_error(messages::MissingOutput("-o"));
  return line;
}

}  // namespace tiletune
