#include "app/tool_run.h"

#include <memory>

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
// copy found.
LevelFacts CopyThrough(LevelPass& pass, ByteSource& input, PendingFile& output) {
  LineWriter writer(output);
  LevelCopy copy(pass, writer);
  LevelFacts facts = copy.Run(input);
  writer.Flush();
  return facts;
}

class ToolRun {
 public:
  ToolRun(Dialogue& dialogue, FileSystem& files, const RunOptions& options)
      : dialogue_(dialogue), files_(files), options_(options) {}

  void Run() {
    OpenLevel();
    bool midspin = dialogue_.AskNumber(messages::kAskPass) == 1;
    std::string output_name = OutputName(midspin ? kMidspinOutputName : kSpeedOutputName);
    if (files_.IsSameFile(level_name_, output_name)) throw RunError(messages::InputIsOutput(level_name_));
    // The output takes the place of its name only once the whole run has
    // succeeded.
    auto output = files_.CreatePending(output_name);
    std::string summary;
    LevelFacts facts;
    if (midspin) {
      MidspinPass pass;
      facts = CopyThrough(pass, *input_, *output);
      summary = messages::MidspinSummary(pass.midspin_floors().size(), pass.moved_events(), pass.inserted_pairs());
    } else {
      CircleDialogue circles(dialogue_);
      SpeedPass pass(circles);
      facts = CopyThrough(pass, *input_, *output);
      // Without the end of the actions array no circle was asked for; the
      // warnings below say why.
      if (facts.actions_closed) {
        summary = messages::SpeedSummary(pass.circle_reports(), pass.circles_asked(), pass.events_written());
      }
    }
    input_.reset();
    output->Commit();
    dialogue_.Tell(messages::Written(files_.FullPath(output_name)));
    if (!summary.empty()) dialogue_.Tell(summary);
    std::string warnings = messages::LevelWarnings(facts);
    if (!warnings.empty()) dialogue_.Tell(warnings);
  }

 private:
  // A person at a terminal who mistypes the name is asked again; a script
  // stops.
  void OpenLevel() {
    std::optional<std::string> name = options_.level_name;
    for (;;) {
      if (!name) name = dialogue_.AskFileName(messages::kAskFileName);
      try {
        input_ = files_.OpenForReading(*name);
        level_name_ = *name;
        return;
      } catch (const FileError& error) {
        if (!dialogue_.interactive()) throw;
        dialogue_.Tell(messages::FileProblem(error));
        name.reset();
      }
    }
  }

  std::string OutputName(const char* pass_name) {
    if (!options_.output_path) return pass_name;
    const std::string& path = *options_.output_path;
    if (!files_.IsDirectory(path)) return path;
    bool separated = !path.empty() && (path.back() == '/' || path.back() == '\\');
    return path + (separated ? "" : "/") + pass_name;
  }

  Dialogue& dialogue_;
  FileSystem& files_;
  const RunOptions& options_;
  std::unique_ptr<ByteSource> input_;
  std::string level_name_;
};

}  // namespace

int RunTool(Console& console, std::istream& answers, FileSystem& files, const RunOptions& options) {
  Dialogue dialogue(console, answers);
  int status = 0;
  try {
    ToolRun(dialogue, files, options).Run();
  } catch (const LevelError& error) {
    dialogue.Tell(messages::LevelProblem(error));
    status = 1;
  } catch (const FileError& error) {
    dialogue.Tell(messages::FileProblem(error));
    status = 1;
  } catch (const std::exception& error) {  // RunError, or running out of memory
    dialogue.Tell(error.what());
    status = 1;
  }
  if (status == 0) dialogue.Show(messages::kDone);
  if (dialogue.interactive()) {
    // A window opened by double-click would close before the message is read.
    if (status != 0) dialogue.Tell(messages::kPressAnyKey);
    console.WaitForKey();
  }
  dialogue.EndOutput();
  return status;
}

}  // namespace tiletune
