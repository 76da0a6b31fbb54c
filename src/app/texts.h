// Every text the tool shows, in each language it speaks. One table holds
// both languages side by side, so no text can exist in one of them only;
// a run picks its language once and hands the chosen Texts to whatever
// speaks (the dialogue, the answer rules, the run, the command line).
#ifndef TILETUNE_APP_TEXTS_H_
#define TILETUNE_APP_TEXTS_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tiletune {

enum class Language : uint8_t { kKorean, kEnglish };

// "ko" or "en", as --lang spells them.
std::optional<Language> ParseLanguage(std::string_view name);
// The language TILETUNE_LANG names: "ko" or "en" in any case, alone or as a
// locale names it ("en_US", "ko_KR.UTF-8"), as such variables are often set.
std::optional<Language> ParseLanguageVariable(std::string_view value);

// The texts by name. A placeholder {1}, {2}, ... stands for the first,
// second, ... value given to Texts::Format.
enum class Text : uint16_t {
  // The command line.
  kUsage,
  kUnknownOption,      // {1} the option
  kSecondLevelFile,    // {1} the second name
  kMissingOutput,      // {1} the option
  kOutputDash,  // {1} "-"
  kSecondOutput,       // {1} the second name
  kMissingChanges,     // {1} the option
  kSecondChanges,      // {1} the second name
  kMissingCircle,      // {1} the option
  kMalformedCircle,    // {1} the circle as given
  kMissingLanguage,    // {1} the option
  kUnknownLanguage,    // {1} the language as given
  kTwoPasses,
  kCircleWithMidspin,
  kPassWithoutLevel,   // {1} the pass option
  kSeeHelp,
  kMissingTimeline,    // {1} the option
  kSecondTimeline,     // {1} the second name
  kRestoreWithMidspin,

  // Prompts and the closing message: the answer follows on the same line,
  // so none of them ends with a line feed.
  kAskFileName,
  kAskPass,
  kAskCircleCount,
  kAskCircleStart,  // {1} the circle's number
  kAskCircleEnd,    // {1} the circle's number
  kAskCircleBpm,    // {1} the circle's number
  kDone,
  kAskRestoreBpm,
  kDoneNoKey,  // the closing message where no key is awaited

  // Refused answers, and the end of the answers.
  kNotANumber,
  kBpmAboveZero,
  kBpmTooLarge,  // {1} the largest BPM
  kNoCircleFloors,
  kCircleOutsidePath,  // {1} the last floor a circle may use
  kAnswersEnded,
  kPressAnyKey,
  kNotAWholeNumber,
  kNumberOutOfRange,  // {1} the answer
  kRefusedAnswer,     // {1} why, {2} the question, {3} the answer
  kBpmTooSmall,       // {1} the circle's number, {2} the smallest BPM it takes
  kNoBpmFitsCircle,   // {1} the circle's number, {2} the largest BPM
  kAnswerTooLong,

  // Files. {1} the name in quotes, {2} the system's reason.
  kCannotOpen,
  kCannotRead,
  kCannotWrite,
  kInputIsOutput,  // {1} the name in quotes
  kOutputNotRegularFile,  // {1} the name in quotes
  kChangesIsLevel,         // {1} the name in quotes
  kChangesNotRegularFile,  // {1} the name in quotes
  // The system's common reasons, in the run's language.
  kNoSuchFile,
  kPermissionDenied,
  kIsFolder,
  kTimelineNotRegularFile,  // {1} the name in quotes
  kNoChangeAllowed,
  kOwnedByOther,
  kReadOnly,
  kCouldNotRemove,  // {1} the name in quotes
  kNameHoldsNul,
  kBpmWithExponent,   // {1} the number without an exponent
  kBpmExponentTooLarge,
  kRefusedCircle,     // {1} why, {2} the circle's number, {3} the circle as the option gave it
  kTooManyBpmEvents,  // {1} circle, {2} events up to it, {3} the bound, {4} events a tile, {5} the least bound

  // The level.
  kPathFacts,          // {1} tiles, {2} midspin tiles, {3} the last circle floor
  kPathFactsNoCircle,  // {1} tiles, {2} midspin tiles
  kLevelProblemAt,     // {1} the line, {2} what is wrong there
  kPathNotString,
  kAnglesNotList,
  kAngleNotNumber,
  kAngleMissingComma,
  kAngleStrayComma,
  kAngleOutOfRange,
  kPathUnterminated,
  kAnglesUnterminated,
  kTooManyTiles,
  kNoPath,
  kHeldTooLong,
  kBlanksTooLong,
  kNumberTooLong,
  kNoObject,
  kPathTooFar,
  kPathAfterActionsTooFar,
  kOutOfMemory,
  kLevelNotWhole,  // {1} what is missing
  kNoActions,
  kActionsUnclosed,
  kLevelUnclosed,
  kAlreadyCorrected,  // {1} the midspin floor, {2} the floor before it
  kEmptyFile,
  kNoTiles,
  kChangedWhileRead,

  // What a run did.
  kWritten,         // {1} the full path
  kDryRun,
  kChangesWritten,  // {1} the full path
  kChangesIsOutput,  // {1} the name in quotes
  kMidspinSummary,  // {1} midspin tiles, {2} events moved, {3} pairs inserted
  kCircleReport,    // {1} the circle's number, {2} its first floor, {3} its last, {4} BPM events
  kMoreCircles,     // {1} circles not listed
  kSpeedSummary,    // {1} circles, {2} BPM events
  kEarlierBpm,      // {1} floors
  kTimelineWritten,   // {1} the full path
  kTimelineIsOutput,  // {1} the name in quotes
  kCircleAftermath,   // {1} circle, {2} first floor after it, {3} BPM before, {4} BPM after, {5} floors
  kRestoreHint,
  kRestoreSummary,    // {1} BPM events
  kUnrestored,        // {1} circles
  kNoStartBpm,
  kMidspinAftermath,  // {1} first floor, {2} BPM before, {3} BPM after, {4} floors
  kNoCircleGiven,
  kEmptyCircle,     // {1} the circle's number, {2} its first floor, {3} its last
  kCircleAftermathRatio,   // as kCircleAftermath, {6} after / before
  kCircleAftermathVaried,  // as kCircleAftermath
  kMidspinAftermathRatio,  // as kMidspinAftermath, {5} after / before
  kMidspinAftermathVaried, // as kMidspinAftermath
  kMidspinKeptSpeed,  // {1} speed events kept, {2} midspin tiles without 20, {3} floors the usual way changes
  kMidspinNeedsFile,
  kCirclesOverlap,  // {1} earlier circle, {2} later circle, {3} first shared floor, {4} last
  kMoreOverlaps,    // {1} overlaps not listed
  kTooSlowToRestore,  // {1} circles
  kRestoreNotForMidspin,

  // The time of every tile (--times).
  kSecondTimes,          // {1} the second name
  kTimesWritten,         // {1} the full path
  kTimesIsOutput,        // {1} the name in quotes
  kTimesNotRegularFile,  // {1} the name in quotes
  kOtherTimingTiles,     // {1} tiles, {2} the event types

  kCount
};

struct TextEntry {
  Text id;
  std::string_view korean;
  std::string_view english;
};

// The whole table, in the order of Text.
std::span<const TextEntry> TextTable();

class Texts {
 public:
  explicit Texts(Language language = Language::kKorean) : language_(language) {}

  Language language() const { return language_; }
  // The text as it stands, placeholders included.
  std::string_view operator[](Text id) const;
  // The text with {n} replaced by the n-th of `values`.
  std::string Format(Text id, std::initializer_list<std::string_view> values) const;

 private:
  Language language_;
};

// Replaces each {n} (n from 1 to 9) in `pattern` with the n-th of `values`;
// any other brace stays as it is.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values);
std::string FillPlaceholders(std::string_view pattern, std::span<const std::string> values);

// `text` (an answer, a file name, an option) as a message may show it: each
// control byte written out as \x00 .. \x1f or \x7f, and a C1 control
// character (U+0080 to U+009F) as its two UTF-8 bytes so written. A NUL
// would cut the message short, and an escape sequence would reach the
// terminal as a command rather than as text.
std::string WithVisibleControls(std::string_view text);

}  // namespace tiletune

#endif  // TILETUNE_APP_TEXTS_H_
