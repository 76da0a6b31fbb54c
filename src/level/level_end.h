// Whether a level on disk is whole, told before any question about it. A
// level cut short (a failed download, a full disk) would otherwise be
// found out only at the end of the copy, after every answer was given.
// The end of the file shows it at once: a level ends with the closing
// brace of its object.
#ifndef TILETUNE_LEVEL_LEVEL_END_H_
#define TILETUNE_LEVEL_LEVEL_END_H_

#include <cstddef>
#include <string_view>

#include "io/byte_stream.h"
#include "level/level_error.h"
#include "level/level_scanner.h"

namespace tiletune {

// How much of a file's end is read: far more than the blanks after a
// level's last brace.
inline constexpr size_t kLevelTailSize = size_t{4} << 10;

// True when the last byte of `tail` that is not a JSON blank is "}".
bool EndsLikeALevel(std::string_view tail);

// What is missing from a level read to its end; kNone when it is whole.
LevelProblem NotWholeProblem(const LevelFacts& facts);

// Reads all of `in` as every pass reads it, changing nothing and writing
// nowhere. Throws LevelError and FileError as a pass's copy would.
LevelFacts ReadWholeLevel(ByteSource& in);

// Throws LevelError when the file `in` reads is not a whole level, in the
// words the end of a copy would use. Only a source that can read its end
// is checked. A level may carry text after its object, so an end that is
// not a brace is not yet a refusal: the file is then read whole, from its
// start, to find out what it lacks. Where the next Read of `in` continues
// is undefined afterwards: go back to its start.
void CheckLevelEnd(ByteSource& in);

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_END_H_
