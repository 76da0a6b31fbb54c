#include "app/messages.h"

#include <cmath>
#include <optional>

#include "level/level_end.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

// A name or token in quotes, unless it already stands in quotes; its
// control bytes written out.
std::string Quoted(std::string_view text) {
  std::string shown = WithVisibleControls(text);
  if (shown.size() >= 2 && shown.front() == '"' && shown.back() == '"') return shown;
  // Appended, not joined with +: GCC 12 warns wrongly of an overlap there.
  std::string quoted;
  quoted.reserve(shown.size() + 2);
  quoted.append(1, '"').append(shown).append(1, '"');
  return quoted;
}

std::string Number(int64_t n) { return std::to_string(n); }


}  // namespace

std::string AnswerExcerpt(std::string_view answer) {
  constexpr size_t kShown = 40;
  if (answer.size() <= kShown + 3) return WithVisibleControls(answer);
  size_t end = kShown;
  // Not inside a character: back to the first byte of the one cut.
  while (end > 0 && (static_cast<unsigned char>(answer[end]) & 0xC0) == 0x80) --end;
  return WithVisibleControls(answer.substr(0, end)) + "...";
}

std::string SpeedRatio(double before, double after) {
  double ratio = after / before;
  double rounded = std::round(ratio * 100) / 100;
  return PlainDecimal(rounded != 0 ? rounded : ratio);
}

std::string Messages::AskCircleStart(int32_t number) const { return Format(Text::kAskCircleStart, {Number(number)}); }
std::string Messages::AskCircleEnd(int32_t number) const { return Format(Text::kAskCircleEnd, {Number(number)}); }
std::string Messages::AskCircleBpm(int32_t number) const { return Format(Text::kAskCircleBpm, {Number(number)}); }

std::string Messages::BpmTooLarge(const std::string& largest) const {
  return Format(Text::kBpmTooLarge, {largest});
}

std::string Messages::BpmWithExponent(const std::string& digits) const {
  return Format(Text::kBpmWithExponent, {digits});
}

std::string Messages::BpmTooSmall(int32_t number, const std::string& smallest) const {
  return Format(Text::kBpmTooSmall, {Number(number), smallest});
}

std::string Messages::NoBpmFitsCircle(int32_t number, const std::string& largest) const {
  return Format(Text::kNoBpmFitsCircle, {Number(number), largest});
}

std::string Messages::TooManyBpmEvents(int32_t number, int64_t events, int64_t bound) const {
  return Format(Text::kTooManyBpmEvents,
                {Number(number), Number(events), Number(bound), Number(SpeedPass::kEventsPerTile),
                 Number(SpeedPass::kLeastEventBound)});
}

std::string Messages::CircleOutsidePath(int32_t last_floor) const {
  return Format(Text::kCircleOutsidePath, {Number(last_floor)});
}

std::string Messages::FileProblem(const FileError& error) const {
  Text text = Text::kCannotWrite;
  switch (error.action()) {
    case FileError::Action::kOpen:
      text = Text::kCannotOpen;
      break;
    case FileError::Action::kRead:
      text = Text::kCannotRead;
      break;
    case FileError::Action::kNotRegularFile:
      // It is left as it is, so the system has no reason to give.
      return Format(Text::kOutputNotRegularFile, {Quoted(error.name())});
    case FileError::Action::kWrite:
      break;
  }
  return Format(text, {Quoted(error.name()), Reason(error)});
}

std::string_view Messages::Reason(const FileError& error) const {
  switch (error.cause()) {
    case FileError::Cause::kNoSuchFile:
      return texts_[Text::kNoSuchFile];
    case FileError::Cause::kPermission:
      return texts_[Text::kPermissionDenied];
    case FileError::Cause::kIsDirectory:
      return texts_[Text::kIsFolder];
    case FileError::Cause::kNoChangeAllowed:
      return texts_[Text::kNoChangeAllowed];
    case FileError::Cause::kOwnedByOther:
      return texts_[Text::kOwnedByOther];
    case FileError::Cause::kReadOnly:
      return texts_[Text::kReadOnly];
    case FileError::Cause::kOther:
      break;
  }
  return error.reason();
}

std::string Messages::InputIsOutput(std::string_view name) const {
  return Format(Text::kInputIsOutput, {Quoted(name)});
}

std::string Messages::ChangesIsLevel(std::string_view name) const {
  return Format(Text::kChangesIsLevel, {Quoted(name)});
}

std::string Messages::ChangesNotRegularFile(std::string_view name) const {
  return Format(Text::kChangesNotRegularFile, {Quoted(name)});
}

std::string Messages::RefusedAnswer(std::string_view refusal, std::string_view prompt,
                                    std::string_view answer) const {
  // The question without the " : " that waits for its answer.
  size_t end = prompt.find_last_not_of(" :");
  std::string_view question = prompt.substr(0, end == std::string_view::npos ? 0 : end + 1);
  return Format(Text::kRefusedAnswer, {refusal, question, AnswerExcerpt(answer)});
}

std::string Messages::RefusedCircle(std::string_view refusal, int32_t number, std::string_view option) const {
  return Format(Text::kRefusedCircle, {refusal, Number(number), option});
}

std::string Messages::PathFacts(int64_t tiles, int64_t midspins, int32_t last_circle_floor) const {
  if (last_circle_floor < 1) return Format(Text::kPathFactsNoCircle, {Number(tiles), Number(midspins)});
  return Format(Text::kPathFacts, {Number(tiles), Number(midspins), Number(last_circle_floor)});
}

std::string Messages::LevelProblem(const LevelError& error) const {
  std::optional<Text> what;
  switch (error.problem()) {
    case tiletune::LevelProblem::kPathNotString:
      what = Text::kPathNotString;
      break;
    case tiletune::LevelProblem::kAnglesNotList:
      what = Text::kAnglesNotList;
      break;
    case tiletune::LevelProblem::kAngleNotNumber:
      what = Text::kAngleNotNumber;
      break;
    case tiletune::LevelProblem::kAngleMissingComma:
      what = Text::kAngleMissingComma;
      break;
    case tiletune::LevelProblem::kAngleStrayComma:
      what = Text::kAngleStrayComma;
      break;
    case tiletune::LevelProblem::kAngleOutOfRange:
      what = Text::kAngleOutOfRange;
      break;
    case tiletune::LevelProblem::kPathUnterminated:
      what = Text::kPathUnterminated;
      break;
    case tiletune::LevelProblem::kAnglesUnterminated:
      what = Text::kAnglesUnterminated;
      break;
    case tiletune::LevelProblem::kTooManyTiles:
      return std::string(texts_[Text::kTooManyTiles]);
    case tiletune::LevelProblem::kNoPath:
      return std::string(texts_[Text::kNoPath]);
    case tiletune::LevelProblem::kHeldTooLong:
      return std::string(texts_[Text::kHeldTooLong]);
    case tiletune::LevelProblem::kBlanksTooLong:
      return std::string(texts_[Text::kBlanksTooLong]);
    case tiletune::LevelProblem::kNumberTooLong:
      return std::string(texts_[Text::kNumberTooLong]);
    case tiletune::LevelProblem::kNoObject:
      return std::string(texts_[Text::kNoObject]);
    case tiletune::LevelProblem::kEmptyFile:
      return std::string(texts_[Text::kEmptyFile]);
    case tiletune::LevelProblem::kNoTiles:
      return std::string(texts_[Text::kNoTiles]);
    case tiletune::LevelProblem::kNoActions:
      return Format(Text::kLevelNotWhole, {texts_[Text::kNoActions]});
    case tiletune::LevelProblem::kActionsUnclosed:
      return Format(Text::kLevelNotWhole, {texts_[Text::kActionsUnclosed]});
    case tiletune::LevelProblem::kLevelUnclosed:
      return Format(Text::kLevelNotWhole, {texts_[Text::kLevelUnclosed]});
    case tiletune::LevelProblem::kPathTooFar:
      return std::string(texts_[Text::kPathTooFar]);
    case tiletune::LevelProblem::kPathAfterActionsTooFar:
      return std::string(texts_[Text::kPathAfterActionsTooFar]);
    case tiletune::LevelProblem::kNone:
      break;
  }
  std::string described(what ? texts_[*what] : std::string_view());
  if (!error.token().empty()) described += " (" + Quoted(error.token()) + ")";
  return Format(Text::kLevelProblemAt, {Number(error.line()), described});
}

std::string Messages::LevelRefusal(const LevelFacts& facts) const {
  tiletune::LevelProblem problem = NotWholeProblem(facts);
  return problem == tiletune::LevelProblem::kNone ? "" : LevelProblem(LevelError(problem, "", 0));
}

std::string Messages::AlreadyCorrected(int32_t midspin_floor) const {
  return Format(Text::kAlreadyCorrected, {Number(midspin_floor), Number(int64_t{midspin_floor} - 1)});
}

std::string Messages::Written(std::string_view full_path) const {
  return Format(Text::kWritten, {WithVisibleControls(full_path)});
}

std::string Messages::ChangesWritten(std::string_view full_path) const {
  return Format(Text::kChangesWritten, {WithVisibleControls(full_path)});
}

std::string Messages::ChangesIsOutput(std::string_view name) const {
  return Format(Text::kChangesIsOutput, {Quoted(name)});
}

std::string Messages::MidspinSummary(size_t midspin_tiles, int64_t moved_events, int64_t inserted_pairs) const {
  return Format(Text::kMidspinSummary,
                {std::to_string(midspin_tiles), Number(moved_events), Number(inserted_pairs)});
}

std::string Messages::SpeedSummary(const std::vector<SpeedPass::CircleReport>& reported, int64_t circles,
                                   int64_t events) const {
  std::string text;
  int32_t number = 0;
  for (const auto& report : reported) {
    ++number;
    text += Format(Text::kCircleReport, {Number(number), Number(report.circle.start_tile),
                                         Number(report.circle.end_tile), Number(report.events)});
    text += '\n';
  }
  if (circles > static_cast<int64_t>(reported.size())) {
    text += Format(Text::kMoreCircles, {Number(circles - static_cast<int64_t>(reported.size()))});
    text += '\n';
  }
  return text + Format(Text::kSpeedSummary, {Number(circles), Number(events)});
}

std::string Messages::EarlierBpm(int64_t floors) const { return Format(Text::kEarlierBpm, {Number(floors)}); }

// A line names one pair of speeds only when every floor it counts has it.
std::string Messages::CircleAftermath(const SpeedTimeline::CircleAftermath& aftermath) const {
  using Spread = SpeedTimeline::Spread;
  Text text = aftermath.spread == Spread::kOneSpeed    ? Text::kCircleAftermath
              : aftermath.spread == Spread::kSameRatio ? Text::kCircleAftermathRatio
                                                       : Text::kCircleAftermathVaried;
  return Format(text, {Number(aftermath.circle), Number(aftermath.floor), PlainDecimal(aftermath.before),
                       PlainDecimal(aftermath.after), Number(aftermath.floors),
                       SpeedRatio(aftermath.before, aftermath.after)});
}

std::string Messages::MidspinAftermath(const SpeedTimeline::MidspinAftermath& aftermath) const {
  using Spread = SpeedTimeline::Spread;
  Text text = aftermath.spread == Spread::kOneSpeed    ? Text::kMidspinAftermath
              : aftermath.spread == Spread::kSameRatio ? Text::kMidspinAftermathRatio
                                                       : Text::kMidspinAftermathVaried;
  double before = aftermath.before.value_or(0);
  double after = aftermath.after.value_or(0);
  return Format(text, {Number(aftermath.floor), PlainDecimal(before), PlainDecimal(after), Number(aftermath.floors),
                       SpeedRatio(before, after)});
}

std::string Messages::MidspinKeptSpeed(int64_t kept_speed_events, int64_t left_out_speed_ups,
                                       const std::optional<SpeedTimeline::MidspinAftermath>& usual) const {
  return Format(Text::kMidspinKeptSpeed,
                {Number(kept_speed_events), Number(left_out_speed_ups), Number(usual ? usual->floors : 0)});
}

std::string Messages::CircleOverlaps(const std::vector<SpeedPass::CircleOverlap>& listed, int64_t count) const {
  std::string text;
  for (const SpeedPass::CircleOverlap& overlap : listed) {
    if (!text.empty()) text += '\n';
    text += Format(Text::kCirclesOverlap, {Number(overlap.earlier), Number(overlap.later),
                                           Number(overlap.first_floor), Number(overlap.last_floor)});
  }
  if (count > static_cast<int64_t>(listed.size())) {
    text += '\n';
    text += Format(Text::kMoreOverlaps, {Number(count - static_cast<int64_t>(listed.size()))});
  }
  return text;
}

std::string Messages::RestoreSummary(int64_t events) const { return Format(Text::kRestoreSummary, {Number(events)}); }

std::string Messages::Unrestored(int64_t circles) const { return Format(Text::kUnrestored, {Number(circles)}); }

std::string Messages::TooSlowToRestore(int64_t circles) const {
  return Format(Text::kTooSlowToRestore, {Number(circles)});
}

std::string Messages::TimelineWritten(std::string_view full_path) const {
  return Format(Text::kTimelineWritten, {WithVisibleControls(full_path)});
}

std::string Messages::TimelineIsOutput(std::string_view name) const {
  return Format(Text::kTimelineIsOutput, {Quoted(name)});
}

std::string Messages::CouldNotRemove(std::string_view name) const {
  return Format(Text::kCouldNotRemove, {Quoted(name)});
}

std::string Messages::TimelineNotRegularFile(std::string_view name) const {
  return Format(Text::kTimelineNotRegularFile, {Quoted(name)});
}

std::string Messages::TimesWritten(std::string_view full_path) const {
  return Format(Text::kTimesWritten, {full_path});
}

std::string Messages::TimesIsOutput(std::string_view name) const {
  return Format(Text::kTimesIsOutput, {Quoted(name)});
}

std::string Messages::TimesNotRegularFile(std::string_view name) const {
  return Format(Text::kTimesNotRegularFile, {Quoted(name)});
}

std::string Messages::OtherTimingTiles(int64_t tiles, uint8_t kinds) const {
  std::string types;
  for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
    if ((kinds >> i & 1) == 0) continue;
    if (!types.empty()) types += ", ";
    types += kOtherTimingEvents[i];
  }
  return Format(Text::kOtherTimingTiles, {Number(tiles), types});
}

std::string Messages::EmptyCircle(int32_t number, const Circle& circle) const {
  return Format(Text::kEmptyCircle, {Number(number), Number(circle.start_tile), Number(circle.end_tile)});
}

}  // namespace tiletune
