// What the tool accepts as an answer, apart from how answers arrive: the
// console dialogue and the page in the browser check answers with these
// same rules. A refusal is the message to show; an empty one accepts.
#ifndef TILETUNE_APP_ANSWERS_H_
#define TILETUNE_APP_ANSWERS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"

namespace tiletune {

// A whole answer token that is a number: an optional sign and decimal
// digits within the 32-bit signed range.
std::optional<int32_t> ParseNumber(std::string_view token);

// A BPM token: an optional sign, digits with at most one decimal point and
// at least one digit ("128.5", "150.", ".5", "+7", "-5"), as the nearest
// double; beyond the range of a double it is infinite. Anything else is not
// a BPM. A negative one is a number all the same, refused by the BPM rule.
std::optional<double> ParseBpm(std::string_view token);

// Why `token`, which ParseNumber refused, is no whole-number answer: a
// number with a fraction or an exponent, a whole number beyond the 32-bit
// range, or no number at all.
std::string RefuseNonNumber(const Messages& messages, std::string_view token);

// Why `token`, which the parser of its question refused, is no answer: a
// count or a floor is told why it is no whole number; a BPM takes
// decimals, so it is no number at all.
std::string RefuseUnparsed(const Messages& messages, bool whole_number, std::string_view token);

// The file name in a typed line: blanks around it dropped, then one pair of
// matching double or single quotes around the whole name.
std::string CleanFileName(std::string_view line);

// Other readings of a cleaned file name that names no file, in the forms
// terminals give a dragged path: blanks and quotes escaped with backslashes
// ("my\ level.adofai"), or a file URI ("file:///home/me/my%20level.adofai",
// "file:///C:/levels/x.adofai"). Empty when the name is in neither form.
std::vector<std::string> OtherFileNameReadings(std::string_view name);

// Refusals of the circle answers, given the last floor a circle may use
// (0: none), in the language of `messages`.
std::string RefuseCircleCount(const Messages& messages, int32_t count, int32_t last_floor);
std::string RefuseStartTile(const Messages& messages, int32_t tile, int32_t last_floor);
std::string RefuseEndTile(const Messages& messages, int32_t tile, int32_t last_floor);
// A BPM above 0 and at most LargestBpm(); an infinite one (more digits than
// a double holds) is too large.
std::string RefuseBpm(const Messages& messages, double bpm);
// The questions about circles, for checking one typed answer.
enum class CircleQuestion { kCount, kStart, kEnd, kBpm };

// The questions of each circle, in the order the dialogue asks them.
inline constexpr CircleQuestion kCircleQuestions[] = {CircleQuestion::kStart, CircleQuestion::kEnd,
                                                      CircleQuestion::kBpm};

// One circle's answers as typed.
struct CircleAnswers {
  std::string start;
  std::string end;
  std::string bpm;
  const std::string& operator[](CircleQuestion question) const;
};

// The answers a script pipes in for a run, one a line, in the order the
// dialogue asks for them: the pass (1 the midspin pass, 2 the speed pass),
// then for the speed pass the number of circles and each circle's answers.
// Blanks around an answer are dropped.
std::string ScriptedAnswers(bool midspin, std::span<const CircleAnswers> circles);

// The question `question` of circle `number` as the dialogue asks it,
// without what waits for the answer ("Circle 1, first tile?").
std::string CircleQuestionText(const Messages& messages, CircleQuestion question, int32_t number);

// Why `token`, typed as the answer to `question`, is refused, in the words
// the dialogue uses for it; empty when it is taken. The page checks each
// field with this as it is typed.
std::string RefuseCircleAnswer(const Messages& messages, CircleQuestion question, std::string_view token,
                               int32_t last_floor);

// The shortest text that reads back as `value`, without an exponent, as a
// BPM answer must be written ("1000" for 1e3).
std::string ShortestPlain(double value);

// The largest circle BPM whose events all stay finite: times the largest
// travel angle (360) over 180.
double LargestBpm();
// A BPM of circle `number` below `smallest`, the least its events take
// (CircleLimits::SmallestBpm): refused, naming it.
std::string RefuseBpmBelow(const Messages& messages, int32_t number, double bpm, double smallest);
// Circle `number`'s BPM as typed, refused as the dialogue at a terminal
// refuses it: no number, not above 0, too large, or below `smallest`, the
// least the circle takes (CircleBpmLimits::SmallestBpms).
std::string RefuseCircleBpm(const Messages& messages, int32_t number, std::string_view token, double smallest);
// That refusal, for a BPM found below it as the circle was written.
std::string BpmBelowSmallest(const Messages& messages, int32_t number, double smallest);

}  // namespace tiletune

#endif  // TILETUNE_APP_ANSWERS_H_
