// Entry point: reads the command line and hands the real console, standard
// input and file system to one run of the tool.
#include <string>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/tool_run.h"
#include "platform/platform.h"

// TILETUNE_VERSION comes from the build (CMakeLists.txt).

int main(int argc, char** argv) {
  using tiletune::CommandLine;
  CommandLine command = tiletune::ParseCommandLine(tiletune::CommandLineArguments(argc, argv));
  auto console = tiletune::MakeSystemConsole();
  switch (command.action) {
    case CommandLine::Action::kHelp:
      console->WritePrompt(tiletune::messages::kUsage);
      return 0;
    case CommandLine::Action::kVersion:
      console->WritePrompt(std::string("tiletune ") + TILETUNE_VERSION + "\n");
      return 0;
    case CommandLine::Action::kUsageError:
      console->WriteMessage(command.error + "\n" + "tiletune --help");
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  auto files = tiletune::MakeSystemFileSystem();
  tiletune::InstallInterruptCleanup();
  return tiletune::RunTool(*console, tiletune::SystemAnswers(), *files, command.run);
}
