#include "level/angle_list.h"

#include <cmath>
#include <optional>

#include "level/json_text.h"
#include "level/level_error.h"
#include "level/level_pass.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

constexpr size_t kBatch = 4096;


// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// Reads the forms nearly every angle takes, an optional minus, at most 15
// digits with or without a decimal point, and an optional exponent
// (3.201651E-06), at text[pos]. The digits as a whole number are below
// 2^53, so exact, and when the power of ten they are scaled by is exact as
// well (within 10^22 either way), one correctly rounded multiplication or
// division gives the double any correct reading gives. Returns the end of
// the number, or `pos` when the text there has another form (more digits,
// a larger power, or no JSON number at all), which the general reading
// takes. With it, and with headings in [0, 360) left as they are, the
// midspin pass on a generated angle level of 100,000 tiles ran 11% fewer
// instructions (callgrind); reading exponents too took the whole-path
// circle on the 9 MB angle level from 88.1M to 86.9M instructions, as one
// in fifteen of its angles is written so.
//
// `kNearEnd`: the text may end within kFarFromEnd bytes of `pos`, so every
// byte is checked against its end. Otherwise no read can pass it, as every
// loop stops within that many bytes (a longer number is left to the general
// reading): the checks cost the whole-path circle on the 9 MB angle level
// 1.2M instructions (74.5M against 73.2M, callgrind).
constexpr size_t kFarFromEnd = 32;

template <bool kNearEnd>
size_t ReadPlainDecimalFrom(std::string_view text, size_t pos, double* value) {
  const char* const first = text.data() + pos;
  const char* const end = text.data() + text.size();
  const char* at = first;
  auto is_digit = [&](const char* p) {
    return (!kNearEnd || p < end) && static_cast<unsigned char>(*p - '0') <= 9;
  };
  bool negative = (!kNearEnd || at < end) && *at == '-';
  if (negative) ++at;
  if (!is_digit(at) || (*at == '0' && is_digit(at + 1))) return pos;
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  for (; is_digit(at) && count <= 15; ++at, ++count) digits = digits * 10 + static_cast<uint64_t>(*at - '0');
  if ((!kNearEnd || at < end) && *at == '.') {
    ++at;
    if (!is_digit(at)) return pos;
    for (; is_digit(at) && count <= 15; ++at, ++count, ++decimals) {
      digits = digits * 10 + static_cast<uint64_t>(*at - '0');
    }
  }
  if (count > 15) return pos;
  int power = -decimals;
  if ((!kNearEnd || at < end) && (*at == 'e' || *at == 'E')) {
    ++at;
    bool negative_exponent = (!kNearEnd || at < end) && *at == '-';
    if ((!kNearEnd || at < end) && (*at == '-' || *at == '+')) ++at;
    if (!is_digit(at)) return pos;
    int exponent = 0, exponent_digits = 0;
    for (; is_digit(at); ++at) {
      if (++exponent_digits > 4) return pos;
      exponent = exponent * 10 + (*at - '0');
    }
    power += negative_exponent ? -exponent : exponent;
  }
  if (power < -kLargestExactPower || power > kLargestExactPower) return pos;
  if ((!kNearEnd || at < end) && !EndsNumber(*at)) return pos;
  double whole = static_cast<double>(digits);
  double magnitude = power < 0 ? whole / kExactPowersOfTen[-power] : whole * kExactPowersOfTen[power];
  *value = negative ? -magnitude : magnitude;
  return pos + static_cast<size_t>(at - first);
}

size_t ReadPlainDecimal(std::string_view text, size_t pos, double* value) {
  return text.size() - pos > kFarFromEnd ? ReadPlainDecimalFrom<false>(text, pos, value)
                                         : ReadPlainDecimalFrom<true>(text, pos, value);
}

[[noreturn]] void Fail(LevelProblem problem, std::string_view token, int64_t line) {
  throw LevelError(problem, token, line);
}

}  // namespace

double NormalizeHeading(double degrees) {
  if (degrees >= 0 && degrees < 360) return degrees;  // as fmod would leave it
  double r = std::fmod(degrees, 360);
  if (r < 0) r += 360;
  if (r == 360) r = 0;
  return r;
}

inline void AngleList::Add(double value, TileListener& listener) {
  // A heading within one turn, as nearly all are, is left as it is
  // without a call.
  batch_.push_back(value == kMidspinHeading        ? kMidspinHeading
                   : value >= 0 && value < 360 ? value
                                               : NormalizeHeading(value));
  if (batch_.size() == kBatch) Flush(listener);
}

size_t AngleList::Read(std::string_view text, size_t pos, bool last, LineCounter& lines,
                       TileListener& listener) {
  if (!carried_.empty()) {
    // A number the last text ended in: its rest, then the whole of it.
    size_t end = pos;
    while (end < text.size() && !EndsNumber(text[end])) ++end;
    Carry(text.substr(pos, end - pos));
    if (end == text.size() && !last) return end;
    std::string token = std::move(carried_);
    carried_.clear();
    TakeNumber(token, lines.LineAt(text, pos), listener);
    pos = end;
  }
  while (pos < text.size()) {
    char c = text[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == ']') {
      Flush(listener);
      ended_ = true;
      return pos + 1;
    } else if (c == ',') {
      if (expect_ != Expect::kAfterNumber) Fail(LevelProblem::kAngleStrayComma, ",", lines.LineAt(text, pos));
      expect_ = Expect::kAfterComma;
      ++pos;
    } else {
      double value = 0;
      size_t end = ReadPlainDecimal(text, pos, &value);
      bool plain = end != pos;
      if (!plain) {
        end = pos + 1;
        while (end < text.size() && !EndsNumber(text[end])) ++end;
      }
      // The number may go on in the next text: it is carried there, never
      // read again from its start.
      if (end == text.size() && !last) {
        Carry(text.substr(pos));
        return end;
      }
      std::string_view token = text.substr(pos, end - pos);
      if (plain) {
        if (expect_ == Expect::kAfterNumber) Fail(LevelProblem::kAngleMissingComma, token, lines.LineAt(text, pos));
        Add(value, listener);
        expect_ = Expect::kAfterNumber;
        // The list as levels write it, "a, b, c": the comma, its blank and
        // the next number read here rather than a turn of the loop a byte.
        // Anything else (another spacing, the end of the text, a number of
        // another form) goes back to the loop at the comma. With it, and
        // headings within a turn added without a call, the whole-path
        // circle on the 9 MB angle level ran 77.6M instructions, 79.5M
        // without (callgrind).
        while (end + 2 < text.size() && text[end] == ',' && text[end + 1] == ' ') {
          size_t next_end = ReadPlainDecimal(text, end + 2, &value);
          if (next_end == end + 2 || next_end == text.size()) break;
          Add(value, listener);
          end = next_end;
        }
      } else {
        TakeNumber(token, lines.LineAt(text, pos), listener);
      }
      pos = end;
    }
  }
  return pos;
}

void AngleList::Carry(std::string_view part) {
  if (carried_.size() + part.size() > kLongestNumber) {
    Fail(LevelProblem::kNumberTooLong, carried_.empty() ? part : std::string_view(carried_), 0);
  }
  carried_.append(part);
}

void AngleList::TakeNumber(std::string_view token, int64_t line, TileListener& listener) {
  if (token.size() > kLongestNumber) Fail(LevelProblem::kNumberTooLong, token, 0);
  if (expect_ == Expect::kAfterNumber) Fail(LevelProblem::kAngleMissingComma, token, line);
  double value = 0;
  LevelProblem problem = Parse(token, &value);
  if (problem != LevelProblem::kNone) Fail(problem, token, line);
  Add(value, listener);
  expect_ = Expect::kAfterNumber;
}

LevelProblem AngleList::Parse(std::string_view token, double* value) {
  if (!IsJsonNumber(token)) return LevelProblem::kAngleNotNumber;
  std::optional<double> parsed = ParseDouble(token);
  if (!parsed) return LevelProblem::kAngleOutOfRange;
  *value = *parsed;
  return LevelProblem::kNone;
}


void AngleList::Flush(TileListener& listener) {
  if (batch_.empty()) return;
  listener.OnAngleTiles(batch_);
  batch_.clear();
}

}  // namespace tiletune
