// Decimal text of doubles, both ways. Behind a seam because not every
// standard library the tool is built with has floating-point to_chars and
// from_chars; each build picks one implementation, and both must give the
// same bytes (correctly rounded in both directions).
#ifndef TILETUNE_PLATFORM_NUMBER_TEXT_H_
#define TILETUNE_PLATFORM_NUMBER_TEXT_H_

#include <optional>
#include <string_view>

namespace tiletune {

// Writes `value` in fixed notation with six decimals at `first`, as
// printf("%.6f") does; returns the end, or nullptr when [first, last) is too
// small.
char* FormatFixed6(double value, char* first, char* last);

// The double nearest to `text`, a whole decimal number token (digits, an
// optional sign, point and exponent; the caller has checked its form).
// Returns nothing when the value is beyond the range of a double; a value
// too small to represent is 0.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_NUMBER_TEXT_H_
