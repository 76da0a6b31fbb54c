// The tool's sentences, in the language of one run: the fixed texts of the
// table (texts.h) and the sentences put together from it and the run's
// values. A run makes one Messages and every part that speaks (the
// dialogue, the answer rules, the run itself, the page) gets it from there.
// Texts are UTF-8; the platform shows them in its console's encoding.
#ifndef TILETUNE_APP_MESSAGES_H_
#define TILETUNE_APP_MESSAGES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"
#include "level/level_error.h"
#include "level/level_scanner.h"
#include "passes/speed/speed_pass.h"
#include "passes/speed_timeline.h"
#include "passes/tile_times.h"
#include "platform/file_system.h"

namespace tiletune {

// An answer as a message quotes it: whole when short, else its first bytes
// (cut between two characters) and "...", so that a runaway answer is not
// told back in full; its control bytes written out (WithVisibleControls).
std::string AnswerExcerpt(std::string_view answer);

// How many times as fast `after` is as `before`, as the summary says it:
// two decimals, or as many as it takes to show a very small ratio at all.
std::string SpeedRatio(double before, double after);

// A prompt without the " : " that waits for its answer.
std::string_view QuestionOf(std::string_view prompt);

class Messages {
 public:
  explicit Messages(Language language = Language::kKorean) : texts_(language) {}

  Language language() const { return texts_.language(); }
  // A fixed text: a prompt, the closing message, a refusal without values.
  std::string_view operator[](Text id) const { return texts_[id]; }

  // The circle questions.
  std::string AskCircleStart(int32_t number) const;
  std::string AskCircleEnd(int32_t number) const;
  std::string AskCircleBpm(int32_t number) const;
  // A floor outside those a circle may use, 1 to `last_floor`.
  std::string CircleOutsidePath(int32_t last_floor) const;
  std::string BpmTooLarge(const std::string& largest) const;
  // A BPM typed with an exponent, and how to write it without one.
  std::string BpmWithExponent(const std::string& digits) const;
  // A BPM below the least circle `number` takes, or a circle no BPM fits.
  std::string BpmTooSmall(int32_t number, const std::string& smallest) const;
  std::string NoBpmFitsCircle(int32_t number, const std::string& largest) const;
  // The circles up to `number` would insert `events` BPM events, more than
  // `bound`.
  std::string TooManyBpmEvents(int32_t number, int64_t events, int64_t bound) const;

  // File errors name the file in quotes, so a stray blank shows; the
  // reason is the system's own words, or the table's for the common ones.
  std::string FileProblem(const FileError& error) const;
  std::string InputIsOutput(std::string_view name) const;
  // --changes naming the level, or a name taken by what is not a file.
  std::string ChangesIsLevel(std::string_view name) const;
  std::string ChangesNotRegularFile(std::string_view name) const;
  // A refused answer that ends the run: why, the question it answered
  // (its prompt) and the answer as given (AnswerExcerpt).
  std::string RefusedAnswer(std::string_view refusal, std::string_view prompt, std::string_view answer) const;
  // A refused circle given as an option: why, its number and the option's
  // value as given.
  std::string RefusedCircle(std::string_view refusal, int32_t number, std::string_view option) const;

  // What the level's path holds, told before the first question about it.
  std::string PathFacts(int64_t tiles, int64_t midspins, int32_t last_circle_floor) const;
  // A level whose path cannot be read, or that has no path at all.
  std::string LevelProblem(const LevelError& error) const;
  // Why a level read to its end is not whole (no actions array, or the
  // file ends before the array or the level closes); empty when it is.
  std::string LevelRefusal(const LevelFacts& facts) const;
  // A level the midspin pass has already corrected.
  std::string AlreadyCorrected(int32_t midspin_floor) const;

  // The report once the output is in place is a RunReport (run_report.h).
  // --changes naming the output itself.
  std::string ChangesIsOutput(std::string_view name) const;
  std::string TimelineIsOutput(std::string_view name) const;
  std::string TimelineNotRegularFile(std::string_view name) const;
  std::string TimesIsOutput(std::string_view name) const;
  std::string TimesNotRegularFile(std::string_view name) const;
  // A file the run made and could not remove again.
  std::string CouldNotRemove(std::string_view name) const;

 private:
  std::string Format(Text id, std::initializer_list<std::string_view> values) const {
    return texts_.Format(id, values);
  }

  std::string_view Reason(const FileError& error) const;

  Texts texts_;
};

}  // namespace tiletune

#endif  // TILETUNE_APP_MESSAGES_H_
