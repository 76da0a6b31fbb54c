#include "app/tool_run.h"

#include "app/circle_dialogue.h"
#include "app/dialogue.h"
#include "app/messages.h"
#include "base/run_error.h"
#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/level_error.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"

namespace tiletune {

namespace {

// Copies the level through `pass` into a pending output; returns what the
// copy found. The output takes the place of its name only on success.
LevelFacts CopyThrough(LevelPass& pass, ByteSource& input, PendingFile& output) {
  LineWriter writer(output);
  LevelCopy copy(pass, writer);
  LevelFacts facts = copy.Run(input);
  writer.Flush();
  return facts;
}

void RunPasses(Dialogue& dialogue, FileSystem& files, const std::string& level_name) {
  auto input = files.OpenForReading(level_name);
  bool midspin = dialogue.AskNumber(messages::kAskPass) == 1;
  std::string output_name = midspin ? kMidspinOutputName : kSpeedOutputName;
  if (files.IsSameFile(level_name, output_name)) {
    throw RunError(messages::kInputIsOutput + level_name);
  }
  auto output = files.CreatePending(output_name);
  LevelFacts facts;
  if (midspin) {
    MidspinPass pass;
    facts = CopyThrough(pass, *input, *output);
  } else {
    CircleDialogue circles(dialogue);
    SpeedPass pass(circles);
    facts = CopyThrough(pass, *input, *output);
  }
  input.reset();
  output->Commit();
  std::string warnings = messages::LevelWarnings(facts);
  if (!warnings.empty()) dialogue.Tell(warnings);
}

}  // namespace

int RunTool(Console& console, std::istream& answers, FileSystem& files,
            const std::optional<std::string>& level_name) {
  Dialogue dialogue(console, answers);
  try {
    try {
      RunPasses(dialogue, files, level_name ? *level_name : dialogue.AskFileName(messages::kAskFileName));
    } catch (const LevelError& error) {
      throw RunError(messages::LevelProblem(error));
    }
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
