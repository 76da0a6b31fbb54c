/*
 * Puts together the sentences that carry a run's own values: file names, floors, BPMs, refused
 * answers and level errors. Most methods pick a text of the table by its id and pass Format the
 * values as strings; names go through Quoted and whole numbers through Number first. The file and
 * level errors take a switch from the error's kind to its text. Nothing is printed or thrown here
 * and the methods are const: callers such as the dialogue and PlanRun get the finished string and
 * show or throw it.
 */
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
  // The control bytes are written out first, so the test for quotes and the reserved size both go
  // by the text as it will be shown.
  std::string shown = WithVisibleControls(text);
  // The size test keeps a lone quote mark, which is its own front and back, from passing as a
  // quoted text.
  if (shown.size() >= 2 && shown.front() == '"' && shown.back() == '"') return shown;
  // Appended, not joined with +: GCC 12 warns wrongly of an overlap there.
  std::string quoted;
  quoted.reserve(shown.size() + 2);
  quoted.append(1, '"').append(shown).append(1, '"');
  return quoted;
}

// Takes 64 bits so that floors and event counts share it. The string is a temporary: Format gets
// views of it, which hold until the end of the statement that calls Format, so don't keep such a
// view in a variable.
std::string Number(int64_t n) { return std::to_string(n); }


}  // namespace

std::string AnswerExcerpt(std::string_view answer) {
  constexpr size_t kShown = 40;
  // Cutting must save something: 43 bytes are shown whole, as 40 and the dots would be just as
  // long, while 44 bytes are cut. The length is that of the answer as given, before control bytes
  // are written out.
  if (answer.size() <= kShown + 3) return WithVisibleControls(answer);
  // `end` is the first byte left out, and it exists because the answer has more than 43 bytes. In
  // UTF-8 a byte of the form 10xxxxxx continues a character: with a three-byte character at bytes
  // 39 to 41, byte 40 is such a one, `end` steps back to 39, and the whole character is left out.
  size_t end = kShown;
  // Not inside a character: back to the first byte of the one cut.
  while (end > 0 && (static_cast<unsigned char>(answer[end]) & 0xC0) == 0x80) --end;
  return WithVisibleControls(answer.substr(0, end)) + "...";
}

std::string_view QuestionOf(std::string_view prompt) {
  // Strips the whole run of blanks and colons at the end, so "BPM : " gives "BPM". A prompt of
  // nothing else gives an empty view. The result points into `prompt` and must not outlive it.
  size_t end = prompt.find_last_not_of(" :");
  return prompt.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string SpeedRatio(double before, double after) {
  double ratio = after / before;
  // From 150 to 100 the ratio 0.666... becomes 0.67. From 1000 to 1 it is 0.001, which rounds to
  // 0; the unrounded ratio is then used, since a speed of zero times would be untrue.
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
  // The last two values are the speed pass's own constants, so the limits told to the person
  // follow the pass when they change.
  return Format(Text::kTooManyBpmEvents,
                {Number(number), Number(events), Number(bound), Number(SpeedPass::kEventsPerTile),
                 Number(SpeedPass::kLeastEventBound)});
}

std::string Messages::CircleOutsidePath(int32_t last_floor) const {
  return Format(Text::kCircleOutsidePath, {Number(last_floor)});
}

std::string Messages::FileProblem(const FileError& error) const {
  // Writing is the starting value, so kWrite only has to leave the switch.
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
  // Only a cause without a text in the table gets here and is told in the error's own words.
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
  // The caller hands over the whole prompt and the raw token; both are shortened here, so
  // AskParsed need not do it.
  return Format(Text::kRefusedAnswer, {refusal, QuestionOf(prompt), AnswerExcerpt(answer)});
}

std::string Messages::RefusedCircle(std::string_view refusal, int32_t number, std::string_view option) const {
  return Format(Text::kRefusedCircle, {refusal, Number(number), option});
}

std::string Messages::PathFacts(int64_t tiles, int64_t midspins, int32_t last_circle_floor) const {
  // Circle floors count from 1, so a last floor below 1 means that no circle fits, and the text
  // used then takes no floor.
  if (last_circle_floor < 1) return Format(Text::kPathFactsNoCircle, {Number(tiles), Number(midspins)});
  return Format(Text::kPathFacts, {Number(tiles), Number(midspins), Number(last_circle_floor)});
}

std::string Messages::LevelProblem(const LevelError& error) const {
  // Set only for problems told with their line and token after the switch. The other cases return
  // from within it, as their texts take neither. The enum needs its namespace in front because
  // this method has the same name.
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
    case tiletune::LevelProblem::kChangedWhileRead:
      return std::string(texts_[Text::kChangedWhileRead]);
    case tiletune::LevelProblem::kNoActions:
      // The three problems of a level that is not whole share one outer sentence, with the
      // particular reason put into it.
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
  // `what` is still empty after kNone, and reading it then would be undefined, hence the test.
  std::string described(what ? texts_[*what] : std::string_view());
  if (!error.token().empty()) described += " (" + Quoted(error.token()) + ")";
  return Format(Text::kLevelProblemAt, {Number(error.line()), described});
}

std::string Messages::LevelRefusal(const LevelFacts& facts) const {
  tiletune::LevelProblem problem = NotWholeProblem(facts);
  return problem == tiletune::LevelProblem::kNone ? "" : LevelProblem(LevelError(problem, "", 0));
}

std::string Messages::AlreadyCorrected(int32_t midspin_floor) const {
  // Names the midspin's floor and the one before it, 7 and 6 for instance. Widening before the
  // subtraction keeps it from overflowing at any int32_t.
  return Format(Text::kAlreadyCorrected, {Number(midspin_floor), Number(int64_t{midspin_floor} - 1)});
}

std::string Messages::ChangesIsOutput(std::string_view name) const {
  return Format(Text::kChangesIsOutput, {Quoted(name)});
}

std::string Messages::TimelineIsOutput(std::string_view name) const {
  // PlanRun uses this for a clash with the level or the list of changes too, not just with the
  // output.
  return Format(Text::kTimelineIsOutput, {Quoted(name)});
}

std::string Messages::CouldNotRemove(std::string_view name) const {
  return Format(Text::kCouldNotRemove, {Quoted(name)});
}

std::string Messages::TimelineNotRegularFile(std::string_view name) const {
  return Format(Text::kTimelineNotRegularFile, {Quoted(name)});
}

std::string Messages::TimesIsOutput(std::string_view name) const {
  // As with the timeline, PlanRun gives this for a clash with any file named earlier, the timeline
  // included.
  return Format(Text::kTimesIsOutput, {Quoted(name)});
}

std::string Messages::TimesNotRegularFile(std::string_view name) const {
  return Format(Text::kTimesNotRegularFile, {Quoted(name)});
}

}  // namespace tiletune
