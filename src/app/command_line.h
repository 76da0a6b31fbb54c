// The command line: nothing (ask for everything), a level file, where to
// write, the answers as options (the pass and its circles), a dry run, a
// list of the changes, the language, or a request for help or the version.
// Every option is checked here, before anything is read; what only the
// level can judge (whether a circle's floors lie on its path) is left to
// the run.
#ifndef TILETUNE_APP_COMMAND_LINE_H_
#define TILETUNE_APP_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "app/tool_run.h"

namespace tiletune {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  // kRun: the level, the output, the pass and its circles, the dry run.
  // Whatever the action, run.language is the language of every text from
  // here on, the usage error's included.
  RunOptions run;
  std::string error;  // kUsageError: what was wrong, in run.language
};

// `language` is the one chosen outside the command line (TILETUNE_LANG);
// --lang overrides it.
CommandLine ParseCommandLine(const std::vector<std::string>& args, Language language = Language::kKorean);

// A circle as --circle gives it: FROM-TO@BPM, the floors whole numbers as
// answers are (a sign allowed, so "1--2@150" is the empty circle from 1 to
// -2) and the BPM a decimal as the BPM answer is. Nothing when malformed.
std::optional<Circle> ParseCircleOption(std::string_view text);

}  // namespace tiletune

#endif  // TILETUNE_APP_COMMAND_LINE_H_
