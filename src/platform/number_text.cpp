// Number text with the standard library's correctly rounded conversions.
#include "platform/number_text.h"

#include <charconv>
#include <system_error>

namespace tiletune {

char* FormatFixed6(double value, char* first, char* last) {
  auto result = std::to_chars(first, last, value, std::chars_format::fixed, 6);
  return result.ec == std::errc() ? result.ptr : nullptr;
}

std::string ShortestDecimal(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

namespace {

// Where the first significant digit of a decimal token stands: 1 for 5.0,
// 3 for 123, -2 for 0.005, exponent included. Only its sign is used.
long DecimalMagnitude(std::string_view text) {
  size_t e = text.find_first_of("eE");
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    for (char c : digits) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
    text = text.substr(0, e);
  }
  long integer_digits = 0;  // significant digits before the point
  long leading_zeros = 0;   // zeros after the point before the first other digit
  bool after_point = false, significant = false;
  for (char c : text) {
    if (c == '.') {
      after_point = true;
    } else if (c >= '0' && c <= '9') {
      if (c != '0') significant = true;
      if (!after_point && significant) ++integer_digits;
      if (after_point && !significant) ++leading_zeros;
    }
  }
  return (integer_digits > 0 ? integer_digits : -leading_zeros) + exponent;
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) {
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports both ends of the range alike.
    if (DecimalMagnitude(text) > 0) return std::nullopt;
    return text.starts_with('-') ? -0.0 : 0.0;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace tiletune
