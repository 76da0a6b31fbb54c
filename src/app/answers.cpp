#include "app/answers.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "base/int32_text.h"
#include "platform/number_text.h"

namespace tiletune {

std::optional<int32_t> ParseNumber(std::string_view token) { return ParseInt32(token, /*plus_allowed=*/true); }

std::optional<double> ParseBpm(std::string_view token) {
  // One sign is taken off here and put back at the end, so the loop meets a second one as a stray
  // character: "--5" and "+-5" give nothing.
  bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '+' || negative)) token.remove_prefix(1);
  size_t digits = 0, points = 0;
  for (char c : token) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  // The form is settled by now, so no value from ParseDouble is read as a number too large for a
  // double. RefuseBpm then refuses infinity as too large and minus infinity as not above zero.
  std::optional<double> value = ParseDouble(token);
  double bpm = value ? *value : std::numeric_limits<double>::infinity();
  return negative ? -bpm : bpm;
}

namespace {

// Digits with a decimal point or an exponent, or both ("1.5", ".5", "1e3",
// "2.5E-1"): a number, though not a whole one.
bool IsFractionOrExponent(std::string_view text) {
  size_t exponent = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, exponent);
  size_t point = mantissa.find('.');
  size_t digits = mantissa.size() - (point == std::string_view::npos ? 0 : 1);
  // A lone "." leaves zero digits. The second search starts after the first point to catch
  // "1.2.3"; with no point at all, npos + 1 wraps to 0 and the search finds nothing.
  if (digits == 0 || mantissa.find_first_not_of("0123456789.") != std::string_view::npos ||
      mantissa.find('.', point + 1) != std::string_view::npos) {
    return false;
  }
  if (exponent == std::string_view::npos) return point != std::string_view::npos;
  std::string_view power = text.substr(exponent + 1);
  if (!power.empty() && (power[0] == '+' || power[0] == '-')) power.remove_prefix(1);
  // "1e" and "1e-" fail for an empty power, and "1e2.5" for the point in it.
  return !power.empty() && power.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string RefuseNonNumber(const Messages& messages, std::string_view token) {
  std::string_view digits = token;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // ParseNumber has already refused the token, so plain digits can be wrong in size alone:
  // "2147483648" is one above the largest 32-bit value.
  bool whole = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (whole) return FillPlaceholders(messages[Text::kNumberOutOfRange], {AnswerExcerpt(token)});
  if (IsFractionOrExponent(digits)) return std::string(messages[Text::kNotAWholeNumber]);
  return std::string(messages[Text::kNotANumber]);
}

namespace {
std::string RefuseNotABpm(const Messages& messages, std::string_view token);

// `text` without the blanks and line ends around it.
std::string_view WithoutBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

std::string RefuseUnparsed(const Messages& messages, bool whole_number, std::string_view token) {
  return whole_number ? RefuseNonNumber(messages, token) : RefuseNotABpm(messages, token);
}

std::string CleanFileName(std::string_view line) {
  std::string_view name = WithoutBlanks(line);
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

namespace {

// "%20" and the like as the bytes they stand for; nothing when a "%" is not
// followed by two hexadecimal digits.
std::optional<std::string> PercentDecoded(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex(text[i + 1]), low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    // Steps over the two digits, so a decoded "%" is not decoded again: "%2541" gives "%41".
    i += 2;
  }
  return decoded;
}

}  // namespace

std::vector<std::string> OtherFileNameReadings(std::string_view name) {
  std::vector<std::string> readings;
  constexpr std::string_view kScheme = "file://";
  // A longer name that starts with the scheme is settled in this branch, even with no readings, so
  // its backslashes are never taken as escapes.
  if (name.size() > kScheme.size() && name.substr(0, kScheme.size()) == kScheme) {
    std::string_view rest = name.substr(kScheme.size());
    // The host before the path: empty or "localhost" for this machine.
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (slash != std::string_view::npos && (host.empty() || host == "localhost")) {
      if (std::optional<std::string> path = PercentDecoded(rest.substr(slash))) {
        // "/C:/levels" is a drive's path where there are drives.
        if (path->size() >= 3 && (*path)[2] == ':' && std::isalpha(static_cast<unsigned char>((*path)[1]))) {
          readings.push_back(path->substr(1));
        }
        readings.push_back(*path);
      }
    }
    return readings;
  }
  if (name.find('\\') != std::string_view::npos) {
    std::string unescaped;
    for (size_t i = 0; i < name.size(); ++i) {
      // The backslash is dropped and the next character kept as it is, so two backslashes give
      // one. A backslash at the very end has nothing to escape and stays.
      if (name[i] == '\\' && i + 1 < name.size()) ++i;
      unescaped += name[i];
    }
    readings.push_back(unescaped);
  }
  return readings;
}

std::string RefuseCircleCount(const Messages& messages, int32_t count, int32_t last_floor) {
  // A count of zero or below passes even in a level with no floor for a circle.
  return count > 0 && last_floor < 1 ? std::string(messages[Text::kNoCircleFloors]) : "";
}

std::string RefuseStartTile(const Messages& messages, int32_t tile, int32_t last_floor) {
  return tile < 1 || tile > last_floor ? messages.CircleOutsidePath(last_floor) : "";
}

std::string RefuseEndTile(const Messages& messages, int32_t tile, int32_t last_floor) {
  // Unlike the start, the end has no lower bound: one before the start makes an empty circle.
  return tile > last_floor ? messages.CircleOutsidePath(last_floor) : "";
}

double LargestBpm() {
  // A tile's BPM is the circle's / 180 * its travel angle, at most 360.
  auto fits = [](double bpm) { return std::isfinite(bpm / 180.0 * 360.0); };
  const double infinity = std::numeric_limits<double>::infinity();
  // 360 / 180 doubles the BPM, so the limit lies near half the largest double, but both operations
  // round. The loops step down to a value that fits, then up for as long as the next one fits too.
  double bpm = std::numeric_limits<double>::max() / 2;
  while (!fits(bpm)) bpm = std::nextafter(bpm, 0.0);
  while (fits(std::nextafter(bpm, infinity))) bpm = std::nextafter(bpm, infinity);
  return bpm;
}

namespace {

// `digits` (no leading zero) times ten to the power of `exponent`, the
// point after the first digit, written without an exponent as a BPM answer
// must be.
std::string PlainDigits(const std::string& digits, int exponent) {
  int at = 1 + exponent;
  if (at <= 0) return "0." + std::string(static_cast<size_t>(-at), '0') + digits;
  if (static_cast<size_t>(at) >= digits.size()) return digits + std::string(static_cast<size_t>(at) - digits.size(), '0');
  return digits.substr(0, static_cast<size_t>(at)) + "." + digits.substr(static_cast<size_t>(at));
}

// The digits of the shortest text that reads back as `value` (above 0),
// without leading zeros, and the power of ten of the first.
struct DecimalDigits {
  std::string digits;
  int exponent;
};
DecimalDigits ShortestDigits(double value) {
  std::string text = ShortestDecimal(value);
  size_t e = text.find('e');
  int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  std::string mantissa = text.substr(0, e);
  size_t point = mantissa.find('.');
  exponent += static_cast<int>(point == std::string::npos ? mantissa.size() : point) - 1;
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {"0", 0};
  digits.erase(0, first);
  return {digits, exponent - static_cast<int>(first)};
}

}  // namespace

std::string ShortestPlain(double value) {
  DecimalDigits shortest = ShortestDigits(value < 0 ? -value : value);
  // Inserted, not joined with +: GCC 12 warns wrongly of an overlap there.
  std::string plain = PlainDigits(shortest.digits, shortest.exponent);
  if (value < 0) plain.insert(plain.begin(), '-');
  return plain;
}

namespace {

// The smallest decimal of kShownDigits significant digits at or above
// `value` (which is above 0), without an exponent: a bound a person can
// type ("0.00000101" for 1.0000000000000002e-06), and one that the bound
// still takes, as it is never below it.
constexpr size_t kShownDigits = 3;
std::string RoundedUpDecimal(double value) {
  auto [digits, exponent] = ShortestDigits(value);
  // The shortest text may lie a little below `value` itself: cut digits
  // round up, and a text cut nowhere reads back as `value`.
  if (digits.size() > kShownDigits) {
    bool cut_nonzero = digits.find_first_not_of('0', kShownDigits) != std::string::npos;
    digits.resize(kShownDigits);
    if (cut_nonzero) {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return PlainDigits(digits, exponent);
}

// Why `token` is no BPM. One written with an exponent ("1e3") is a number
// all the same, told how to write it so that it is an answer.
std::string RefuseNotABpm(const Messages& messages, std::string_view token) {
  std::string_view unsigned_token = token;
  if (!unsigned_token.empty() && (unsigned_token[0] == '+' || unsigned_token[0] == '-')) unsigned_token.remove_prefix(1);
  if (unsigned_token.find_first_of("eE") == std::string_view::npos || !IsFractionOrExponent(unsigned_token)) {
    return std::string(messages[Text::kNotANumber]);
  }
  std::optional<double> value = ParseDouble(unsigned_token);
  static const double largest = LargestBpm();
  if (!value || *value > largest) return std::string(messages[Text::kBpmExponentTooLarge]);
  bool negative = token[0] == '-' && *value != 0;
  return messages.BpmWithExponent(ShortestPlain(negative ? -*value : *value));
}

}  // namespace

std::string RefuseBpmBelow(const Messages& messages, int32_t number, double bpm, double smallest) {
  return bpm >= smallest ? "" : BpmBelowSmallest(messages, number, smallest);
}

std::string BpmBelowSmallest(const Messages& messages, int32_t number, double smallest) {
  static const double largest = LargestBpm();
  if (!(smallest <= largest)) return messages.NoBpmFitsCircle(number, ShortestDecimal(largest));
  return messages.BpmTooSmall(number, RoundedUpDecimal(smallest));
}

std::string RefuseBpm(const Messages& messages, double bpm) {
  if (!(bpm > 0)) return std::string(messages[Text::kBpmAboveZero]);
  static const double largest = LargestBpm();
  if (bpm > largest) {
    // The shortest text that reads back as the limit itself.
    return messages.BpmTooLarge(ShortestDecimal(largest));
  }
  return "";
}

std::string RefuseCircleAnswer(const Messages& messages, CircleQuestion question, std::string_view token,
                               int32_t last_floor) {
  if (question == CircleQuestion::kBpm) {
    std::optional<double> bpm = ParseBpm(token);
    return bpm ? RefuseBpm(messages, *bpm) : RefuseUnparsed(messages, /*whole_number=*/false, token);
  }
  std::optional<int32_t> number = ParseNumber(token);
  if (!number) return RefuseUnparsed(messages, /*whole_number=*/true, token);
  switch (question) {
    case CircleQuestion::kCount:
      return RefuseCircleCount(messages, *number, last_floor);
    case CircleQuestion::kStart:
      return RefuseStartTile(messages, *number, last_floor);
    // kBpm has returned above, so kEnd is what arrives here.
    default:
      return RefuseEndTile(messages, *number, last_floor);
  }
}

const std::string& CircleAnswers::operator[](CircleQuestion question) const {
  switch (question) {
    case CircleQuestion::kStart:
      return start;
    case CircleQuestion::kEnd:
      return end;
    default:
      return bpm;
  }
}

std::string ScriptedAnswers(bool midspin, std::span<const CircleAnswers> circles) {
  if (midspin) return "1\n";
  std::string answers = "2\n" + std::to_string(circles.size()) + "\n";
  for (const CircleAnswers& circle : circles) {
    for (CircleQuestion question : kCircleQuestions) answers.append(WithoutBlanks(circle[question])).append(1, '\n');
  }
  return answers;
}

std::string CircleQuestionText(const Messages& messages, CircleQuestion question, int32_t number) {
  switch (question) {
    case CircleQuestion::kCount:
      return std::string(QuestionOf(messages[Text::kAskCircleCount]));
    case CircleQuestion::kStart:
      return std::string(QuestionOf(messages.AskCircleStart(number)));
    case CircleQuestion::kEnd:
      return std::string(QuestionOf(messages.AskCircleEnd(number)));
    case CircleQuestion::kBpm:
      break;
  }
  return std::string(QuestionOf(messages.AskCircleBpm(number)));
}

std::string RefuseCircleBpm(const Messages& messages, int32_t number, std::string_view token, double smallest) {
  std::string refusal = RefuseCircleAnswer(messages, CircleQuestion::kBpm, token, 0);
  if (!refusal.empty()) return refusal;
  return RefuseBpmBelow(messages, number, *ParseBpm(token), smallest);
}

}  // namespace tiletune
