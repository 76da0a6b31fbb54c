// Number text through snprintf and strtod, for standard libraries without
// the floating-point <charconv> forms (Emscripten's). The program never
// calls setlocale, so both work in the "C" locale, and the C library rounds
// correctly both ways: the same bytes and doubles as number_text.cpp, which
// the browser test checks against the native tool.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "platform/number_text.h"

namespace tiletune {

char* FormatFixed6(double value, char* first, char* last) {
  int size = snprintf(first, static_cast<size_t>(last - first), "%.6f", value);
  // snprintf also needs room for its terminating NUL.
  if (size < 0 || size >= last - first) return nullptr;
  return first + size;
}

// The fewest significant digits that read back as the value, in the
// shorter of the two forms, as to_chars chooses: %g gives the digits, and
// the fixed form is tried beside it.
std::string ShortestDecimal(double value) {
  char text[400];
  for (int digits = 1; digits <= 17; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, value);
    if (strtod(text, nullptr) != value) continue;
    std::string general(text);
    size_t e = general.find('e');
    if (e == std::string::npos) return general;
    // A fixed form of the same digits may be shorter (1e+05 and 100000 are
    // not; 1e+01 and 10 are).
    int exponent = atoi(general.c_str() + e + 1);
    if (exponent >= 0 && exponent < 17) {
      snprintf(text, sizeof text, "%.0f", value);
      if (strtod(text, nullptr) == value && std::string(text).size() <= general.size()) return text;
    }
    return general;
  }
  snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::optional<double> ParseDouble(std::string_view text) {
  // from_chars takes no leading plus; strtod would, and blanks, "inf",
  // "nan" and hex forms besides.
  if (text.empty() || text.front() == '+' ||
      text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string token(text);  // strtod needs the terminating NUL
  errno = 0;
  double value = strtod(token.c_str(), nullptr);
  // On overflow strtod gives HUGE_VAL; on underflow a subnormal or a zero
  // of the token's sign, which stands.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace tiletune
