#include "app/tool_run.h"

#include <memory>

#include "app/answers.h"
#include "app/circle_dialogue.h"
#include "app/dialogue.h"
#include "app/messages.h"
#include "base/run_error.h"
#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/level_error.h"
#include "level/path_reading.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"

namespace tiletune {

namespace {

// Copies the level through `pass` into `output`; returns what the copy
// found.
LevelFacts CopyThrough(LevelPass& pass, ByteSource& input, ByteSink& output) {
  LineWriter writer(output);
  LevelCopy copy(pass, writer);
  LevelFacts facts = copy.Run(input);
  writer.Flush();
  return facts;
}

// Where a dry run writes: nowhere.
class DiscardedOutput : public ByteSink {
 public:
  void Write(const char*, size_t) override {}
};

// The circles given as options, checked by the rules the questions use. No
// one can correct a refused one, so it ends the run.
class GivenCircles : public CircleSource {
 public:
  explicit GivenCircles(const std::vector<Circle>& circles) : circles_(circles) {}

  int32_t AskCircleCount(int32_t last_floor) override {
    auto count = static_cast<int32_t>(circles_.size());
    Refuse(RefuseCircleCount(count, last_floor));
    return count;
  }
  Circle AskCircle(int32_t number, int32_t last_floor) override {
    const Circle& circle = circles_[static_cast<size_t>(number) - 1];
    Refuse(RefuseStartTile(circle.start_tile, last_floor));
    Refuse(RefuseEndTile(circle.end_tile, last_floor));
    Refuse(RefuseBpm(circle.bpm));
    return circle;
  }

 private:
  static void Refuse(const std::string& refusal) {
    if (!refusal.empty()) throw RunError(refusal);
  }

  const std::vector<Circle>& circles_;
};

class ToolRun {
 public:
  ToolRun(Dialogue& dialogue, FileSystem& files, const RunOptions& options)
      : dialogue_(dialogue), files_(files), options_(options) {}

  void Run() {
    OpenLevel();
    bool midspin = options_.pass ? *options_.pass == RunOptions::Pass::kMidspin
                                 : dialogue_.AskNumber(messages::kAskPass) == 1;
    std::string output_name = OutputName(midspin ? kMidspinOutputName : kSpeedOutputName);
    if (!options_.dry_run && files_.IsSameFile(level_name_, output_name)) {
      throw RunError(messages::InputIsOutput(level_name_));
    }
    // The path was read to see what the level is; the copy reads it all
    // from the start.
    std::unique_ptr<ByteSource> input = files_.OpenForReading(level_name_);
    // The output takes the place of its name only once the whole run has
    // succeeded.
    std::unique_ptr<PendingFile> output;
    DiscardedOutput discarded;
    if (!options_.dry_run) output = files_.CreatePending(output_name);
    ByteSink& sink = output ? static_cast<ByteSink&>(*output) : discarded;
    std::string summary;
    LevelFacts facts;
    if (midspin) {
      MidspinPass pass(options_.changes);
      facts = CopyThrough(pass, *input, sink);
      summary = messages::MidspinSummary(pass.midspin_floors().size(), pass.moved_events(), pass.inserted_pairs());
    } else {
      CircleDialogue asked(dialogue_);
      GivenCircles given(options_.circles);
      CircleSource& circles = options_.pass ? static_cast<CircleSource&>(given) : asked;
      SpeedPass pass(circles, options_.changes);
      facts = CopyThrough(pass, *input, sink);
      if (facts.actions_closed) {
        summary = messages::SpeedSummary(pass.circle_reports(), pass.circles_asked(), pass.events_written());
        if (pass.floors_with_earlier_bpm() > 0) summary += "\n" + messages::EarlierBpm(pass.floors_with_earlier_bpm());
      }
    }
    input.reset();
    // A level that is not whole would come out as broken as it came in.
    std::string refusal = messages::LevelRefusal(facts);
    if (!refusal.empty()) throw RunError(refusal);
    if (output) {
      // The platform holds signals from the move until `output` is
      // destroyed (see PendingFile::Commit): the success is told first.
      output->Commit();
      dialogue_.Tell(messages::Written(files_.FullPath(output_name)));
    } else {
      dialogue_.Tell(messages::kDryRun);
    }
    if (!summary.empty()) dialogue_.Tell(summary);
  }

  bool wrote_file() const { return !options_.dry_run; }

 private:
  // Opens the level and reads its path, so the person knows the level
  // before any question about it. At a terminal a name that leads to no
  // level gets its question again; a script stops.
  void OpenLevel() {
    std::optional<std::string> name = options_.level_name;
    for (;;) {
      if (!name) name = dialogue_.AskFileName(messages::kAskFileName);
      try {
        std::unique_ptr<ByteSource> input = files_.OpenForReading(*name);
        PathSummary path;
        ReadLevelPath(*input, path);
        level_name_ = *name;
        dialogue_.Tell(messages::PathFacts(path.tiles(), path.midspins(), path.last_circle_floor()));
        return;
      } catch (const FileError& error) {
        if (!dialogue_.interactive()) throw;
        dialogue_.Tell(messages::FileProblem(error));
      } catch (const LevelError& error) {
        if (!dialogue_.interactive()) throw;
        dialogue_.Tell(messages::LevelProblem(error));
      }
      name.reset();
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
  std::string level_name_;
};

}  // namespace

int RunTool(Console& console, std::istream& answers, FileSystem& files, const RunOptions& options) {
  Dialogue dialogue(console, answers);
  int status = 0;
  ToolRun run(dialogue, files, options);
  try {
    run.Run();
  } catch (const LevelError& error) {
    dialogue.Tell(messages::LevelProblem(error));
    status = 1;
  } catch (const AlreadyCorrected& error) {
    dialogue.Tell(messages::AlreadyCorrected(error.midspin_floor()));
    status = 1;
  } catch (const FileError& error) {
    dialogue.Tell(messages::FileProblem(error));
    status = 1;
  } catch (const std::exception& error) {  // RunError, or running out of memory
    dialogue.Tell(error.what());
    status = 1;
  }
  if (status == 0 && run.wrote_file()) dialogue.Show(messages::kDone);
  if (dialogue.interactive()) {
    // A window opened by double-click would close before the message is read.
    if (status != 0) dialogue.Tell(messages::kPressAnyKey);
    console.WaitForKey();
  }
  dialogue.EndOutput();
  return status;
}

}  // namespace tiletune
