// Numbers as text, where the standard library of a target falls short: the
// BPM values the tool writes and the decimal numbers it reads. Each platform
// links one implementation; all of them must give the same bytes and the
// same doubles, correctly rounded, in the "C" locale.
#ifndef TILETUNE_PLATFORM_NUMBER_TEXT_H_
#define TILETUNE_PLATFORM_NUMBER_TEXT_H_

#include <optional>
#include <string_view>

namespace tiletune {

// Writes `value` in fixed notation with six decimals into [first, last) and
// returns the end of the text, like std::to_chars. The range must hold any
// double's text (330 bytes do).
char* FormatFixed6(double value, char* first, char* last);

// Reads a whole JSON number token (no leading plus or blanks) as the double
// nearest to it. nullopt when the token is not entirely a number or its
// value is beyond the range of a double; a value too small to represent is 0.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_NUMBER_TEXT_H_
