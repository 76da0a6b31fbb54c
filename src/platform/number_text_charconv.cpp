// Numbers as text through <charconv>, where the library has its
// floating-point forms: locale-free and correctly rounded by definition.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/number_text.h"

namespace tiletune {

namespace {

// The power of ten of a number token's leading digit, near enough to tell a
// value too large for a double from one too small: those lie hundreds of
// powers apart. Called only on tokens from_chars read whole.
long DecimalMagnitude(std::string_view text) {
  long magnitude = 0;
  bool seen_nonzero = false, after_point = false;
  size_t i = text.front() == '-' ? 1 : 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      after_point = true;
    } else if (!after_point) {
      if (seen_nonzero || text[i] != '0') ++magnitude;
      seen_nonzero = seen_nonzero || text[i] != '0';
    } else if (!seen_nonzero) {
      if (text[i] != '0') seen_nonzero = true;
      else --magnitude;
    }
  }
  if (i < text.size()) {
    // Clamped: only the sign of the sum matters.
    long exponent = std::strtol(std::string(text.substr(i + 1)).c_str(), nullptr, 10);
    magnitude += std::clamp(exponent, -100000L, 100000L);
  }
  return magnitude;
}

}  // namespace

char* FormatFixed6(double value, char* first, char* last) {
  return std::to_chars(first, last, value, std::chars_format::fixed, 6).ptr;
}

std::optional<double> ParseDouble(std::string_view text) {
  // Digits, point, sign and exponent only: no "inf", "nan" or hex forms.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return std::nullopt;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ptr != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    if (DecimalMagnitude(text) > 0) return std::nullopt;
    return text.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace tiletune
