#include "app/tool_run.h"

#include <memory>
#include <new>

#include "app/answers.h"
#include "app/changes_csv.h"
#include "app/circle_dialogue.h"
#include "app/dialogue.h"
#include "app/messages.h"
#include "app/run_plan.h"
#include "app/run_report.h"
#include "app/timeline_csv.h"
#include "app/times_csv.h"
#include "base/run_error.h"
#include "io/replay_source.h"
#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/level_end.h"
#include "level/level_error.h"
#include "level/level_survey.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"

namespace tiletune {

namespace {

// Copies the level through `pass` into `output`; returns what the copy
// found.
LevelFacts CopyThrough(LevelPass& pass, ByteSource& input, PathTiles* path, ByteSink& output) {
  LineWriter writer(output);
  LevelCopy copy(pass, writer);
  LevelFacts facts = copy.Run(input, path);
  writer.Flush();
  return facts;
}

// The circles given as options, checked by the rules the questions use. No
// one can correct a refused one, so it ends the run.
class GivenCircles : public CircleSource {
 public:
  GivenCircles(const RunOptions& options, const Messages& messages) : options_(options), messages_(messages) {}

  int32_t AskCircleCount(int32_t last_floor) override {
    auto count = static_cast<int32_t>(options_.circles.size());
    std::string refusal = RefuseCircleCount(messages_, count, last_floor);
    if (!refusal.empty()) throw RunError(refusal);
    return count;
  }
  // A BPM too small for the circle's events is found as they are written:
  // a walk of its own before would cost every run, for none to correct it.
  Circle AskCircle(int32_t number, int32_t last_floor, CircleLimits&) override {
    const Circle& circle = options_.circles[static_cast<size_t>(number) - 1];
    Refuse(number, RefuseStartTile(messages_, circle.start_tile, last_floor));
    Refuse(number, RefuseEndTile(messages_, circle.end_tile, last_floor));
    Refuse(number, RefuseBpm(messages_, circle.bpm));
    return circle;
  }

  // The refusal, naming the circle and its option.
  static std::string Named(const RunOptions& options, const Messages& messages, int32_t number,
                           std::string_view refusal) {
    auto at = static_cast<size_t>(number) - 1;
    if (at < options.circle_texts.size()) return messages.RefusedCircle(refusal, number, options.circle_texts[at]);
    const Circle& circle = options.circles[at];
    return messages.RefusedCircle(refusal, number, std::to_string(circle.start_tile) + "-" +
                                                       std::to_string(circle.end_tile) + "@" + ShortestPlain(circle.bpm));
  }

 private:
  void Refuse(int32_t number, const std::string& refusal) const {
    if (!refusal.empty()) throw RunError(Named(options_, messages_, number, refusal));
  }

  const RunOptions& options_;
  const Messages& messages_;
};

// The list of changes for --changes: a CSV written beside its name, like
// the output, and put in place only when the run succeeds. A listener the
// caller gave hears every change too.
class ChangesFile : public ChangeListener {
 public:
  ChangesFile(std::unique_ptr<PendingFile> file, ChangeListener* also)
      : file_(std::move(file)), csv_(*file_), also_(also) {}

  void OnChange(const LevelChange& change) override {
    csv_.OnChange(change);
    if (also_) also_->OnChange(change);
  }
  // Makes the file whole; it is committed with the level's group.
  PendingFile& Finished() {
    csv_.Flush();
    return *file_;
  }

 private:
  std::unique_ptr<PendingFile> file_;
  ChangesCsv csv_;
  ChangeListener* also_;
};

// What one pass run left: the pending files, the pass itself for the
// summary and figures, and what the copy found of the level. Its parts
// point at each other, so it stays where it was made.
struct PassResult {
  PassResult() = default;
  PassResult(const PassResult&) = delete;
  PassResult& operator=(const PassResult&) = delete;

  std::unique_ptr<PendingFile> output;
  std::optional<ChangesFile> changes_file;
  std::unique_ptr<PendingFile> timeline_file;
  std::unique_ptr<PendingFile> times_file;
  std::optional<MidspinPass> midspin_pass;
  std::optional<SpeedPass> speed_pass;
  // Watches the copy for the times, when they are wanted.
  std::optional<TimingRecorder> recorder;
  const SpeedTimeline* timeline = nullptr;
  RunReport summary;
  LevelFacts facts;
};

class ToolRun {
 public:
  ToolRun(Dialogue& dialogue, FileSystem& files, const RunOptions& options)
      : dialogue_(dialogue), messages_(dialogue.messages()), files_(files), options_(options) {}

  // The questions, the plan of the run, the pass, and the commit.
  void Run() {
    OpenLevel();
    bool midspin = options_.pass ? *options_.pass == RunOptions::Pass::kMidspin
                                 : dialogue_.AskNumber(messages_[Text::kAskPass]) == 1;
    // The command line refuses it with --midspin; the pass answered at the
    // question cannot use it either.
    if (midspin && options_.restore_bpm) dialogue_.Tell(messages_[Text::kRestoreNotForMidspin]);
    RunPlan plan = PlanRun({level_name_, midspin, options_.output_path, options_.changes_path,
                            options_.timeline_path, options_.times_path, options_.dry_run},
                           files_, messages_);
    PassResult result;
    RunPass(plan, result);
    Commit(plan, result);
  }

  bool wrote_file() const { return !options_.dry_run; }

 private:
  // Runs the chosen pass over the level once, into pending files (a dry
  // run too, for the checks that come with them: what takes the name, a
  // folder that may not be written), none of them put in place yet.
  void RunPass(const RunPlan& plan, PassResult& result) {
    result.output = files_.CreatePending(plan.output_name);
    if (plan.changes_path) {
      result.changes_file.emplace(CreateBeside(*plan.changes_path, &Messages::ChangesNotRegularFile), options_.changes);
    }
    if (plan.timeline_path) {
      result.timeline_file = CreateBeside(*plan.timeline_path, &Messages::TimelineNotRegularFile);
    }
    if (plan.times_path) result.times_file = CreateBeside(*plan.times_path, &Messages::TimesNotRegularFile);
    bool timed = plan.times_path || options_.times;
    auto watched = [&](LevelPass& pass) -> LevelPass& { return timed ? result.recorder.emplace(pass) : pass; };
    DiscardedBytes discarded;  // where a dry run writes
    ByteSink& sink = plan.dry_run ? static_cast<ByteSink&>(discarded) : *result.output;
    ChangeListener* changes = result.changes_file ? &*result.changes_file : options_.changes;
    // The midspin pass must know, before it moves the first speed event,
    // whether the level's speed is to be kept: a look through the actions
    // settles it, and the copy follows. What a pipe gives the looks is
    // kept for the copy, within the bound the look at the path keeps to.
    MidspinPass::Options midspin_options;
    if (plan.midspin) {
      SurveyLimits limits;
      if (level_->keeps_look()) limits.longest_read = kLongestPipedBeforePath;
      if (!level_->LookAgain()) throw FileError(FileError::Action::kRead, level_name_, "cannot go back to its start");
      midspin_options = MidspinPass::Decide(path_, *level_, limits);
    }
    if (!level_->Rewind()) throw FileError(FileError::Action::kRead, level_name_, "cannot go back to its start");
    // The path was read to see what the level is; the copy reads it all
    // from the start, and takes the tiles read then.
    PathTiles tiles = path_.TakeTiles();
    try {
      if (plan.midspin) {
        MidspinPass& pass = result.midspin_pass.emplace(changes, std::move(midspin_options));
        result.facts = CopyThrough(watched(pass), *level_, &tiles, sink);
        // Only when the look could not reach the actions' end (a pipe
        // beyond its bound) is this found after the copy.
        if (pass.speed_kept_too_late()) throw RunError(std::string(messages_[Text::kMidspinNeedsFile]));
        result.timeline = &pass.timeline();
        result.summary = MidspinReport(pass);
      } else {
        CircleDialogue asked(dialogue_);
        GivenCircles given(options_, messages_);
        CircleSource& circles = options_.pass ? static_cast<CircleSource&>(given) : asked;
        bool every_point = result.timeline_file || options_.timeline || timed;
        SpeedPass& pass =
            result.speed_pass.emplace(circles, changes, SpeedPass::Options{options_.restore_bpm, every_point});
        result.facts = CopyThrough(watched(pass), *level_, &tiles, sink);
        result.timeline = &pass.timeline();
        if (result.facts.actions_closed) {
          result.summary = SpeedReport(pass, {options_.pass && options_.circles.empty(), options_.restore_bpm});
        }
      }
    } catch (const CircleBpmTooSmall& error) {
      // Told as the answer or the option would have been refused.
      std::string refusal = BpmBelowSmallest(messages_, error.number(), error.smallest_bpm());
      if (options_.pass) throw RunError(GivenCircles::Named(options_, messages_, error.number(), refusal));
      throw RunError(messages_.RefusedAnswer(refusal, messages_.AskCircleBpm(error.number()), dialogue_.last_answer()));
    } catch (const TooManyBpmEvents& error) {
      throw RunError(messages_.TooManyBpmEvents(error.number(), error.events(), error.bound()));
    }
    level_.reset();
  }

  // Refuses a level that is not whole, then puts the level and the files
  // that describe it in place, and tells what the run did.
  void Commit(const RunPlan& plan, PassResult& result) {
    const SpeedTimeline& timeline = *result.timeline;
    RunReport& summary = result.summary;
    // A listener hears the timeline without changing what the run says:
    // the page's run must tell what the console's tells.
    bool no_start_bpm = !timeline.start_bpm() &&
                        (result.timeline_file || (result.speed_pass && result.speed_pass->circles_with_tiles() > 0));
    if (no_start_bpm) summary.lines.push_back(NoStartBpmLine());
    if (options_.figures && result.facts.actions_closed) {
      *options_.figures = plan.midspin ? MidspinFigures(*result.midspin_pass) : SpeedFigures(*result.speed_pass);
      options_.figures->no_start_bpm = no_start_bpm;
    }
    // A level that is not whole would come out as broken as it came in.
    std::string refusal = messages_.LevelRefusal(result.facts);
    if (!refusal.empty()) throw RunError(refusal);
    if (result.timeline_file) WriteTimelineCsv(timeline, *result.timeline_file);
    std::optional<TileTimes> times;
    if (result.recorder) times.emplace(*result.recorder, timeline, plan.midspin);
    if (result.times_file) WriteTimesCsv(*times, *result.times_file);
    // The level and the files that describe it are put in place together
    // or not at all, so exit status 0 means every one of them is there and
    // a failure leaves every older one as it was. The platform holds
    // signals from the first move until the pending files are destroyed,
    // when Run ends (see PendingFile::Commit): the success is told first.
    std::vector<PendingFile*> group;
    if (result.changes_file) group.push_back(&result.changes_file->Finished());
    if (result.timeline_file) group.push_back(result.timeline_file.get());
    if (result.times_file) group.push_back(result.times_file.get());
    if (!plan.dry_run) group.push_back(result.output.get());
    PendingFile::CommitTogether(group);
    RunReport report;
    report.lines.push_back(plan.dry_run ? DryRunLine() : WrittenLine(Text::kWritten, files_.FullPath(plan.output_name)));
    if (result.changes_file) report.lines.push_back(WrittenLine(Text::kChangesWritten, files_.FullPath(*plan.changes_path)));
    if (result.timeline_file) {
      report.lines.push_back(WrittenLine(Text::kTimelineWritten, files_.FullPath(*plan.timeline_path)));
    }
    if (result.times_file) {
      report.lines.push_back(WrittenLine(Text::kTimesWritten, files_.FullPath(*plan.times_path)));
      if (times->other_timing_tiles() > 0) {
        report.lines.push_back(OtherTimingLine(times->other_timing_tiles(), times->other_timing_kinds()));
      }
    }
    report.lines.insert(report.lines.end(), summary.lines.begin(), summary.lines.end());
    TellReport(report);
    if (options_.report) *options_.report = std::move(report);
    if (options_.timeline) options_.timeline->OnTimeline(timeline);
    if (options_.times) options_.times->OnTileTimes(*times);
  }

  // Each file put in place is told on its own line, and the rest of the
  // report after them as one message.
  void TellReport(const RunReport& report) {
    std::span<const ReportLine> lines(report.lines);
    size_t done = 0;
    while (done < lines.size() && lines[done].kind == ReportLine::Kind::kDone) {
      dialogue_.Tell(RenderLine(messages_, lines[done++]));
    }
    if (done < lines.size()) dialogue_.Tell(RenderLines(messages_, lines.subspan(done)));
  }

  // Opens the level and reads its path, so the person knows the level
  // before any question about it; a level on disk that is cut short is
  // refused here too, not after every answer was given. At a terminal a
  // name that leads to no level gets its question again; a script stops.
  void OpenLevel() {
    std::optional<std::string> name = options_.level_name;
    for (;;) {
      bool typed = !name;
      if (typed) name = dialogue_.AskFileName(messages_[Text::kAskFileName]);
      try {
        auto input = std::make_unique<ReplaySource>(OpenLevelFile(*name, typed));
        Path path;
        // What is read of a pipe before its path is kept for the copy.
        ReadLevelPath(*input, path, input->keeps_look() ? kLongestPipedBeforePath : SIZE_MAX);
        // Neither pass has anything to do on a path of no tile.
        if (path.tile_count() == 0) throw LevelError(LevelProblem::kNoTiles, "", 0);
        CheckLevelEnd(*input);
        if (!input->LookAgain()) throw FileError(FileError::Action::kRead, *name, "cannot go back to its start");
        level_ = std::move(input);
        path_ = std::move(path);
        level_name_ = *name;
        dialogue_.Tell(messages_.PathFacts(path_.tile_count(), path_.midspin_count(), path_.last_circle_floor()));
        return;
      } catch (const FileError& error) {
        if (!MayAskAgain()) throw;
        dialogue_.Tell(messages_.FileProblem(error));
      } catch (const LevelError& error) {
        if (!MayAskAgain()) throw;
        dialogue_.Tell(messages_.LevelProblem(error));
      }
      name.reset();
    }
  }

  // Once an option chose the pass nothing is asked, the level's name
  // included; without a terminal no one could answer.
  bool MayAskAgain() const { return dialogue_.interactive() && !options_.pass; }

  // Opens `name`. A typed name that names no file may be a dragged path in
  // a form some terminals give it (escaped, or a file URI): those readings
  // are tried before the name is refused, and `name` becomes the one that
  // opened.
  std::unique_ptr<ByteSource> OpenLevelFile(std::string& name, bool typed) {
    // The system would open the name up to its NUL: another file.
    auto refuse_nul = [&](const std::string& reading) {
      if (reading.find('\0') != std::string::npos) {
        throw FileError(FileError::Action::kOpen, name, std::string(messages_[Text::kNameHoldsNul]));
      }
    };
    refuse_nul(name);
    try {
      return files_.OpenForReading(name);
    } catch (const FileError& error) {
      if (!typed || error.cause() != FileError::Cause::kNoSuchFile) throw;
      for (std::string& reading : OtherFileNameReadings(name)) {
        refuse_nul(reading);
        try {
          std::unique_ptr<ByteSource> input = files_.OpenForReading(reading);
          name = std::move(reading);
          return input;
        } catch (const FileError&) {
          // Not this reading either; the name as typed is what gets refused.
        }
      }
      throw;
    }
  }

  // The list of changes and the timeline are written like the output, and
  // refused in their own words: a message about the output would send the
  // person to the wrong file.
  std::unique_ptr<PendingFile> CreateBeside(const std::string& path,
                                            std::string (Messages::*not_regular_file)(std::string_view) const) {
    try {
      return files_.CreatePending(path);
    } catch (const FileError& error) {
      if (error.action() != FileError::Action::kNotRegularFile) throw;
      throw RunError((messages_.*not_regular_file)(path));
    }
  }

  Dialogue& dialogue_;
  const Messages& messages_;
  FileSystem& files_;
  const RunOptions& options_;
  std::string level_name_;
  std::unique_ptr<ReplaySource> level_;  // opened once, at its first byte again
  Path path_;                            // its path, read once; the copy takes its tiles
};

}  // namespace

int RunTool(Console& console, std::istream& answers, FileSystem& files, const RunOptions& options) {
  Dialogue dialogue(console, answers, Messages(options.language));
  const Messages& messages = dialogue.messages();
  int status = 0;
  ToolRun run(dialogue, files, options);
  try {
    run.Run();
  } catch (const LevelError& error) {
    dialogue.Tell(messages.LevelProblem(error));
    status = 1;
  } catch (const AlreadyCorrected& error) {
    dialogue.Tell(messages.AlreadyCorrected(error.midspin_floor()));
    status = 1;
  } catch (const FileError& error) {
    dialogue.Tell(messages.FileProblem(error));
    status = 1;
  } catch (const std::bad_alloc&) {
    // Unwinding freed what the run held: enough for the message.
    dialogue.Tell(messages[Text::kOutOfMemory]);
    status = 1;
  } catch (const std::exception& error) {  // RunError
    dialogue.Tell(error.what());
    status = 1;
  }
  // Named once every pending file is gone, whatever the ending.
  for (const std::string& name : files.TakeLeftovers()) dialogue.Tell(messages.CouldNotRemove(name));
  // A window opened by a double-click or a drag would close before its
  // last message is read. Answers ended at the terminal (Ctrl+D) are the
  // person's own way of ending: no second key.
  bool key_awaited = options.wait_for_key && dialogue.interactive() && !dialogue.answers_ended();
  if (status == 0 && run.wrote_file()) {
    // Scripts that pipe the answers in read the closing line as it has
    // always been, key sentence included.
    bool as_always = key_awaited || (!dialogue.interactive() && !options.pass);
    dialogue.Show(messages[as_always ? Text::kDone : Text::kDoneNoKey]);
  }
  if (key_awaited) {
    if (status != 0) dialogue.Tell(messages[Text::kPressAnyKey]);
    console.WaitForKey();
  }
  dialogue.EndOutput();
  return status;
}

}  // namespace tiletune
