// Entry point: reads the command line and the language asked for in the
// environment, and hands the real console, standard input and file system
// to one run of the tool.
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/texts.h"
#include "app/tool_run.h"
#include "platform/platform.h"

// TILETUNE_VERSION comes from the build (CMakeLists.txt).

namespace {

// TILETUNE_LANG=en or ko (or a locale of either); any other value is not a
// choice of this tool's and leaves the default.
tiletune::Language LanguageOfEnvironment() {
  const char* name = std::getenv("TILETUNE_LANG");
  return name ? tiletune::ParseLanguageVariable(name).value_or(tiletune::Language::kKorean)
              : tiletune::Language::kKorean;
}

}  // namespace

int main(int argc, char** argv) {
  using tiletune::CommandLine;
  using tiletune::Text;
  CommandLine command =
      tiletune::ParseCommandLine(tiletune::CommandLineArguments(argc, argv), LanguageOfEnvironment());
  const tiletune::Texts texts(command.run.language);
  auto console = tiletune::MakeSystemConsole();
  switch (command.action) {
    case CommandLine::Action::kHelp:
      console->WritePrompt(texts[Text::kUsage]);
      return 0;
    case CommandLine::Action::kVersion:
      console->WritePrompt(std::string("tiletune ") + TILETUNE_VERSION + "\n");
      return 0;
    case CommandLine::Action::kUsageError:
      console->WriteMessage(command.error + "\n" + std::string(texts[Text::kSeeHelp]));
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  auto files = tiletune::MakeSystemFileSystem();
  tiletune::InstallInterruptCleanup();
  return tiletune::RunTool(*console, tiletune::SystemAnswers(), *files, command.run);
}
