#include "app/tool_run.h"

#include "app/dialogue.h"
#include "app/messages.h"
#include "midspin/midspin_pass.h"
#include "scan/line_loop.h"
#include "scan/line_writer.h"
#include "speed/speed_pass.h"

namespace tiletune {

namespace {

void RunPasses(Dialogue& dialogue, FileSystem& files, const std::string& level_name) {
  auto input = files.OpenForReading(level_name);
  bool midspin = dialogue.AskNumber(messages::kAskPass) == 1;
  std::string output_name = midspin ? kMidspinOutputName : kSpeedOutputName;
  if (files.IsSameFile(level_name, output_name)) {
    throw RunError(messages::kInputIsOutput + level_name);
  }
  auto output = files.CreatePending(output_name);
  {
    LineWriter writer(*output);
    if (midspin) {
      MidspinPass pass;
      RunLineLoop(*input, pass, writer);
    } else {
      SpeedPass pass(dialogue);
      RunLineLoop(*input, pass, writer);
    }
    writer.Flush();
  }
  input.reset();
  output->Commit();
}

}  // namespace

int RunTool(Console& console, std::istream& answers, FileSystem& files,
            const std::optional<std::string>& level_name) {
  Dialogue dialogue(console, answers);
  try {
    RunPasses(dialogue, files,
              level_name ? *level_name : dialogue.AskFileName(messages::kAskFileName));
  } catch (const std::exception& error) {  // RunError, or running out of memory
    console.WriteMessage(error.what());
    // A window opened by double-click would close before the message is read.
    if (console.IsInteractive()) console.WaitForKey();
    return 1;
  }
  console.WritePrompt(messages::kDone);
  if (console.IsInteractive()) console.WaitForKey();
  return 0;
}

}  // namespace tiletune
