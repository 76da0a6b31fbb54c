// Numbers as text through snprintf and strtod, for targets whose C++
// library lacks the floating-point <charconv> forms (Emscripten's). The
// program never calls setlocale, so both work in the "C" locale, and the
// C library rounds correctly both ways: the same bytes and doubles as the
// <charconv> forms, which the browser test checks against the native tool.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/number_text.h"

namespace tiletune {

char* FormatFixed6(double value, char* first, char* last) {
  int size = snprintf(first, static_cast<size_t>(last - first), "%.6f", value);
  if (size < 0) return first;
  return first + std::min<size_t>(static_cast<size_t>(size), static_cast<size_t>(last - first) - 1);
}

std::optional<double> ParseDouble(std::string_view text) {
  // Digits, point, sign and exponent only: strtod would also take blanks,
  // "inf", "nan" and hex forms.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string token(text);  // strtod needs the terminating NUL
  char* end = nullptr;
  errno = 0;
  double value = strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size()) return std::nullopt;
  // On overflow strtod gives HUGE_VAL; on underflow a subnormal or zero,
  // which stands.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace tiletune
