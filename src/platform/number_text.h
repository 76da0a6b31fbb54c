// Decimal text of doubles, both ways. Behind a seam because not every
// standard library the tool is built with has floating-point to_chars and
// from_chars; each build picks one implementation, and both must give the
// same bytes (correctly rounded in both directions).
#ifndef TILETUNE_PLATFORM_NUMBER_TEXT_H_
#define TILETUNE_PLATFORM_NUMBER_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace tiletune {

// Writes `value` in fixed notation with six decimals at `first`, as
// printf("%.6f") does; returns the end, or nullptr when [first, last) is too
// small.
char* FormatFixed6(double value, char* first, char* last);

// The shortest text that reads back as `value`, in scientific form when
// that is shorter ("8.988465674311579e+307"), as std::to_chars writes it.
std::string ShortestDecimal(double value);

// `value` as a person writes it: six decimals at most, without the zeros
// that end them ("90", "128.5", "0.05"); one too small for six decimals to
// show as its shortest text ("1e-07"), not as 0. The same bytes on every
// build.
inline std::string PlainDecimal(double value) {
  char text[400];
  char* end = FormatFixed6(value, text, text + sizeof text);
  if (end == nullptr) return {};
  std::string plain(text, end);
  if (plain.find('.') != std::string::npos) {
    while (plain.back() == '0') plain.pop_back();
    if (plain.back() == '.') plain.pop_back();
  }
  if (plain == "-0") plain = "0";
  if (plain == "0" && value != 0) return ShortestDecimal(value);
  return plain;
}

// The double nearest to `text`, a whole decimal number token (digits, an
// optional sign, point and exponent; the caller has checked its form).
// Returns nothing when the value is beyond the range of a double; a value
// too small to represent is 0.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_NUMBER_TEXT_H_
