#include "level/angle_list.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "level/json_text.h"
#include "level/level_error.h"
#include "level/level_pass.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// Reads the forms nearly every angle takes, an optional minus, at most 15
// digits with or without a decimal point, and an optional exponent
// (3.201651E-06), at text[pos]: the numbers near the text's end, and the
// longer ones that ReadUsualNumber below leaves. The digits as a whole
// number are below 2^53, so exact, and when the power of ten they are scaled by is exact as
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

// The usual number read a word at a time. Levels write angles short:
// "90", "-180", "337.5", "3.201651E-06", all of them within eight bytes
// of digits and a point after the sign. Those eight bytes are loaded as
// one word; a mask of the bytes that are no digit gives the digits before
// the point, the point is taken out of the word by a shift, and the
// digits left become one number by three multiplications (pairs, then
// fours, then the eight). The exponent, in one angle of fifteen or fewer,
// is read a byte at a time. With it (and the run below) the list of the
// 9 MB angle level is read in 90 instructions a number, against 129 a byte
// at a time: the whole-path circle on it ran 67.6M instructions instead
// of 69.6M, the midspin pass 74.3M instead of 76.6M (callgrind).
constexpr uint64_t kEveryByte(uint8_t byte) { return 0x0101010101010101ULL * byte; }

// The top bit of each byte of `t` (bytes of text, each xor '0') that is
// no digit, so 0 to 9: set when the byte is 10 or more, once its own top
// bit is off, or when that bit is on. Adding to seven bits never carries
// into the next byte.
inline uint64_t NonDigits(uint64_t t) {
  return (((t & kEveryByte(0x7F)) + kEveryByte(0x76)) | t) & kEveryByte(0x80);
}

// The number the first `count` (1 to 8) bytes of `t` write, a digit's value
// a byte, the first digit in the lowest byte.
inline uint64_t DigitsValue(uint64_t t, int count) {
  t <<= 8 * (8 - count);  // the digits left over become leading zeros
  t = t * 10 + (t >> 8);  // pairs of digits, in every other byte
  t = ((t & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
       ((t >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >> 32;
  return t;
}

// The top bit of the first byte of `x` that is zero, and maybe of bytes
// after it, never of one before it.
inline uint64_t FirstZeroByte(uint64_t x) {
  return (x - kEveryByte(0x01)) & ~x & kEveryByte(0x80);
}

// Reads the number at `at` when it has the usual form: an optional minus,
// at most seven digits and a point with a digit on either side (or at most
// seven digits alone), no leading zero, an optional exponent of at most
// four digits with the power of ten it makes within 10^22 either way, and
// then a byte that ends a number. Every byte it looks at lies within the
// 17 bytes from `at`. The digits are below 2^53 and the power exact, so one
// correctly rounded division or multiplication gives the very double the
// other readings give. Returns the number's end, or nullptr when it has
// another form, which the other readings take. The sign comes apart, so
// that the usual heading, within a turn, is known by one test.
struct UsualNumber {
  double magnitude;
  bool negative;
};

const char* ReadUsualNumber(const char* at, UsualNumber* number) {
  constexpr uint64_t kTopByte = 0xFFULL << 56;
  const bool negative = *at == '-';
  at += negative;
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  uint64_t t = word ^ kEveryByte('0');
  const uint64_t non_digits = NonDigits(t);
  if (non_digits == 0) return nullptr;  // eight digits or more
  const int whole = std::countr_zero(non_digits) >> 3;
  if (whole == 0 || (whole > 1 && at[0] == '0')) return nullptr;
  int count = whole;
  if (at[whole] == '.') {
    // The point taken out: the fraction's bytes moved down onto it, a
    // byte that is no digit put at the top.
    const uint64_t below = (uint64_t{1} << (8 * whole)) - 1;
    t = (t & below) | ((t >> 8) & ~below);
    count = std::countr_zero(((non_digits >> 8) & ~below) | kTopByte) >> 3;
    if (count == whole) return nullptr;  // "90."
    ++at;
  }
  at += count;
  int power = whole - count;
  if (*at == ',') {
    // The usual end, tested before the exponent and the blanks: 11
    // instructions a number fewer on a list of "0, " (callgrind).
  } else if ((*at | 0x20) == 'e') {
    ++at;
    const bool negative_exponent = *at == '-';
    at += *at == '-' || *at == '+';
    int exponent = 0, exponent_digits = 0;
    for (; static_cast<unsigned char>(*at - '0') <= 9; ++at) {
      if (++exponent_digits > 4) return nullptr;
      exponent = exponent * 10 + (*at - '0');
    }
    if (exponent_digits == 0) return nullptr;
    power += negative_exponent ? -exponent : exponent;
    if (power < -kLargestExactPower || power > kLargestExactPower) return nullptr;
    if (!EndsNumber(*at)) return nullptr;
  } else if (!EndsNumber(*at)) {
    return nullptr;  // a digit too: more than the word held
  }
  // The digits' value only once the number is known to end there.
  const double digits = static_cast<double>(DigitsValue(t, count));
  number->magnitude = power < 0 ? digits / kExactPowersOfTen[-power] : digits * kExactPowersOfTen[power];
  number->negative = negative;
  return at;
}

[[noreturn]] void Fail(LevelProblem problem, std::string_view token, int64_t line) {
  throw LevelError(problem, token, line);
}

}  // namespace

double NormalizeHeading(double degrees) {
  if (degrees >= 0 && degrees < 360) return degrees;  // as fmod would leave it
  if (degrees < 0 && degrees > -360) {
    // fmod would leave it as it is, so only the turn added is left to
    // do: a turn back (-90, -180), as levels write many, in 38
    // instructions fewer than the call (callgrind, a list of "-90, ").
    double r = degrees + 360;
    return r == 360 ? 0 : r;
  }
  double r = std::fmod(degrees, 360);
  if (r < 0) r += 360;
  if (r == 360) r = 0;
  return r;
}

namespace {
// The tile a number gives. A heading within one turn, as nearly all are,
// is tested first and left as it is without a call.
double TileHeading(double value) {
  return value >= 0 && value < 360 ? value : value == kMidspinHeading ? kMidspinHeading : NormalizeHeading(value);
}

// The heading of the number at `at`, far from the text's end; its end, or
// nullptr when it is no number of the forms the shortcuts take.
const char* ReadNumberOfRun(std::string_view text, const char* at, double* heading) {
  UsualNumber number;
  if (const char* end = ReadUsualNumber(at, &number)) {
    *heading = !number.negative && number.magnitude < 360
                   ? number.magnitude
                   : TileHeading(number.negative ? -number.magnitude : number.magnitude);
    return end;
  }
  // A longer number ("359.99999999") goes on in the run: a list of them
  // took 302 instructions a number so, 365 through Read's byte loop
  // (callgrind).
  double value;
  const size_t from = static_cast<size_t>(at - text.data());
  const size_t to = ReadPlainDecimalFrom<false>(text, from, &value);
  if (to == from) return nullptr;
  *heading = TileHeading(value);
  return text.data() + to;
}

}  // namespace

inline void AngleList::Add(double value, TileListener& listener) {
  batch_.room()[batch_.held++] = TileHeading(value);
  if (batch_.held == kBatch) Flush(listener);
}

size_t AngleList::Read(std::string_view text, size_t pos, bool last, LineCounter& lines,
                       TileListener& listener) {
  size_t unreadable_at = std::string_view::npos;  // a number the run tried and left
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
      if (expect_ != Expect::kAfterNumber && pos != unreadable_at) {
        size_t stopped = ReadUsualRun(text, pos, listener, &unreadable_at);
        if (stopped != pos) {
          pos = stopped;
          continue;
        }
      }
      // What the run could not read is not read by the shortcuts again.
      double value = 0;
      size_t end = pos == unreadable_at ? pos : ReadPlainDecimal(text, pos, &value);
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
      } else {
        TakeNumber(token, lines.LineAt(text, pos), listener);
      }
      pos = end;
    }
  }
  return pos;
}

size_t AngleList::ReadUsualRun(std::string_view text, size_t pos, TileListener& listener, size_t* unreadable_at) {
  if constexpr (std::endian::native != std::endian::little) return pos;  // the words are read low byte first
  if (text.size() - pos <= kFarFromEnd) return pos;
  if (known_.empty()) {
    known_.assign(kKnown, KnownNumber{kNoKey, 0});
    known_long_.assign(kKnown, KnownLongNumber{kNoKey, kNoKey, 0});
  }
  const char* const begin = text.data();
  // Past `stop` a number's bytes could reach the end of the text.
  const char* const stop = begin + text.size() - kFarFromEnd;
  const char* at = begin + pos;
  Expect expect = expect_;
  // The batch filled through a pointer of the loop's own, as the
  // listener's call could otherwise change batch_.held at every store: with
  // it and the cheaper mask of digits, a list of "0, " took 80
  // instructions a number instead of 86 (callgrind).
  double* const room = batch_.room();
  double* out = room + batch_.held;
  while (at < stop) {
    // A number of at most seven bytes before a comma is looked up by
    // those bytes first, as levels write few numbers many times over (a
    // real level of 37,038 angles has 410 of them). Found, it costs some
    // 60 instructions instead of 85 for "90, " and 113 for "22.5, "; on the
    // 9 MB angle level the midspin pass ran 51.4M instructions with it,
    // 53.2M without, and that real level 10.7M against 11.6M (callgrind).
    // A number not found costs some 10 more.
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const uint64_t commas = FirstZeroByte(word ^ kEveryByte(','));
    KnownNumber* known = nullptr;
    KnownLongNumber* known_long = nullptr;
    uint64_t key = kNoKey, rest = kNoKey;
    bool found = false;
    double heading;
    const char* end = nullptr;
    // The short number marked the likely one: 47.25M instructions
    // instead of 47.30M on that midspin pass, as the compiler then lays
    // out its way first.
    if (commas != 0) [[likely]] {
      const int length = std::countr_zero(commas) >> 3;
      key = (word & ((uint64_t{1} << (8 * length)) - 1)) | static_cast<uint64_t>(length) << 56;
      known = &known_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kKnownBits)];
      end = at + length;
      if (known->key == key) {
        heading = known->heading;
        found = true;
      }
    } else {
      // Eight to fifteen bytes ("3.201651E-06"), by two words: 170
      // instructions a number read, 74 found; the midspin pass on the 9 MB
      // angle level, where one number in fifteen is written so, ran
      // 47.25M instructions instead of 47.37M (callgrind).
      uint64_t later;
      std::memcpy(&later, at + 8, sizeof later);
      const uint64_t later_commas = FirstZeroByte(later ^ kEveryByte(','));
      if (later_commas != 0) {
        const int length = std::countr_zero(later_commas) >> 3;
        rest = (later & ((uint64_t{1} << (8 * length)) - 1)) | static_cast<uint64_t>(8 + length) << 56;
        known_long = &known_long_[((word ^ rest * 0xC2B2AE3D27D4EB4FULL) * 0x9E3779B97F4A7C15ULL) >>
                                  (64 - kKnownBits)];
        end = at + 8 + length;
        if (known_long->first == word && known_long->rest == rest) {
          heading = known_long->heading;
          found = true;
        }
      }
    }
    if (!found) {
      end = ReadNumberOfRun(text, at, &heading);
      if (end == nullptr) {
        *unreadable_at = static_cast<size_t>(at - begin);
        break;
      }
      // Kept only when the key holds the number's bytes and no more.
      if (*end == ',') {
        if (known != nullptr) *known = KnownNumber{key, heading};
        if (known_long != nullptr) *known_long = KnownLongNumber{word, rest, heading};
      }
    }
    *out++ = heading;
    if (out == room + kBatch) {
      batch_.held = kBatch;
      Flush(listener);
      out = room;
    }
    expect = Expect::kAfterNumber;
    // The comma and the blanks around it, ", " first, so that a list of
    // one number a line is read in one run too: on a level of 20,000
    // numbers so, the midspin pass ran 7.3M instructions, 10.3M when the
    // run stopped at each line end (callgrind).
    at = end;
    if (*at != ',') {
      while (at < stop && IsBlank(*at)) ++at;
      if (*at != ',') break;
    }
    ++at;
    expect = Expect::kAfterComma;
    at += *at == ' ';
    // Every blank is at most ' ', no number's first byte is.
    if (static_cast<unsigned char>(*at) <= ' ') {
      while (at < stop && IsBlank(*at)) ++at;
    }
  }
  batch_.held = static_cast<size_t>(out - room);
  expect_ = expect;
  return static_cast<size_t>(at - begin);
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
  if (batch_.held == 0) return;
  listener.OnAngleTiles(std::span<const double>(batch_.room(), batch_.held));
  batch_.held = 0;
}

}  // namespace tiletune
