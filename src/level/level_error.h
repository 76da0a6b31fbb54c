// A level whose path cannot be read, or that is not whole. The passes
// cannot work on it, so such a level ends the run; the app turns the
// problem into words.
#ifndef TILETUNE_LEVEL_LEVEL_ERROR_H_
#define TILETUNE_LEVEL_LEVEL_ERROR_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tiletune {

enum class LevelProblem {
  kNone,
  kPathNotString,       // "pathData" holds something other than a string
  kAnglesNotList,       // "angleData" holds something other than an array
  kAngleNotNumber,      // a token of the angle list is not a number
  kAngleMissingComma,   // two numbers of the angle list without a comma
  kAngleStrayComma,     // a comma where a number should be
  kAngleOutOfRange,     // a number beyond the range of a double
  kPathUnterminated,    // the file ends inside the path string
  kAnglesUnterminated,  // the file ends inside the angle list
  kTooManyTiles,        // more tiles than 32-bit floor numbers can count
  kNoPath,              // no path at the top level: not a level
  kPathTooFar,          // read from a pipe, no path begun within the bound kept
  kPathAfterActionsTooFar,  // ... the actions array having come first
  kHeldTooLong,         // a member of the actions array (or a value) that never ends
  kBlanksTooLong,       // blanks after a member of the actions array that never end
  kNumberTooLong,       // a number token longer than any number can usefully be
  kNoObject,            // no "{" within the first bytes, or NUL bytes before it: not a level
  kEmptyFile,           // no byte at all: not a level
  kNoActions,           // read to its end: no actions array
  kActionsUnclosed,     // the file ends inside the actions array
  kLevelUnclosed,       // the file ends before the level's object closes
  kNoTiles,             // a path with no tile: nothing for either pass to work on
  kChangedWhileRead,    // read a second time, the file no longer holds what the first reading found
};

// The longest number token read: far longer than any double or floor
// needs, and short enough that carrying one costs nothing.
inline constexpr size_t kLongestNumber = size_t{4} << 10;
// How far into a file its object must have begun.
inline constexpr size_t kLongestBeforeObject = size_t{64} << 10;

class LevelError : public std::runtime_error {
 public:
  // `token` is kept only as far as a message can show it.
  LevelError(LevelProblem problem, std::string_view token, int64_t line)
      : std::runtime_error("level path problem"),
        problem_(problem),
        token_(token.substr(0, kLongestShownToken)),
        line_(line) {}

  LevelProblem problem() const { return problem_; }
  // The offending token, cut to a readable length; empty when there is none.
  const std::string& token() const { return token_; }
  // 1-based line of the level where the problem was found.
  int64_t line() const { return line_; }

  static constexpr size_t kLongestShownToken = 40;

 private:
  LevelProblem problem_;
  std::string token_;
  int64_t line_;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_ERROR_H_
