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

  // The summary once the output is in place.
  std::string Written(std::string_view full_path) const;
  std::string MidspinSummary(size_t midspin_tiles, int64_t moved_events, int64_t inserted_pairs) const;
  std::string SpeedSummary(const std::vector<SpeedPass::CircleReport>& reported, int64_t circles,
                           int64_t events) const;
  std::string ChangesWritten(std::string_view full_path) const;
  // --changes naming the output itself.
  std::string ChangesIsOutput(std::string_view name) const;
  // Floors inside the circles that held a BPM event before the run.
  std::string EarlierBpm(int64_t floors) const;
  // What a pass changed in the level's speed beyond the floors it meant to.
  std::string CircleAftermath(const SpeedTimeline::CircleAftermath& aftermath) const;
  std::string MidspinAftermath(const SpeedTimeline::MidspinAftermath& aftermath) const;
  // How the midspin pass kept the level's speed where the usual way would
  // have changed it.
  std::string MidspinKeptSpeed(int64_t kept_speed_events, int64_t left_out_speed_ups,
                               const std::optional<SpeedTimeline::MidspinAftermath>& usual) const;
  // Circles that share floors: one line each of the first `listed`, and
  // how many more there are.
  std::string CircleOverlaps(const std::vector<SpeedPass::CircleOverlap>& listed, int64_t count) const;
  std::string TimelineWritten(std::string_view full_path) const;
  std::string RestoreSummary(int64_t events) const;
  std::string Unrestored(int64_t circles) const;
  std::string TooSlowToRestore(int64_t circles) const;
  std::string TimelineIsOutput(std::string_view name) const;
  std::string TimelineNotRegularFile(std::string_view name) const;
  std::string TimesWritten(std::string_view full_path) const;
  std::string TimesIsOutput(std::string_view name) const;
  std::string TimesNotRegularFile(std::string_view name) const;
  // The tiles whose time the times leave unknown for events of
  // `kinds` (bit i: kOtherTimingEvents[i]).
  std::string OtherTimingTiles(int64_t tiles, uint8_t kinds) const;
  // A file the run made and could not remove again.
  std::string CouldNotRemove(std::string_view name) const;
  // A circle whose last floor lies below its first: it holds no floor.
  std::string EmptyCircle(int32_t number, const Circle& circle) const;

 private:
  std::string Format(Text id, std::initializer_list<std::string_view> values) const {
    return texts_.Format(id, values);
  }

  std::string_view Reason(const FileError& error) const;

  Texts texts_;
};

}  // namespace tiletune

#endif  // TILETUNE_APP_MESSAGES_H_
