#include "level/angle_list.h"

#include <cmath>
#include <optional>

#include "level/level_error.h"
#include "level/level_pass.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

constexpr size_t kBatch = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A number as JSON writes it: no plus, no leading zero before other digits,
// digits on both sides of a decimal point.
bool IsJsonNumber(std::string_view t) {
  size_t i = 0, n = t.size();
  auto digits = [&] {
    size_t from = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (i < n && t[i] == '-') ++i;
  if (i < n && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < n && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == n;
}

[[noreturn]] void Fail(LevelProblem problem, std::string_view token, int64_t line) {
  throw LevelError(problem, token, line);
}

}  // namespace

double NormalizeHeading(double degrees) {
  double r = std::fmod(degrees, 360);
  if (r < 0) r += 360;
  if (r == 360) r = 0;
  return r;
}

size_t AngleList::Read(std::string_view text, size_t pos, int64_t line, AngleTileListener& listener) {
  while (pos < text.size()) {
    char c = text[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == ']') {
      Flush(listener);
      ended_ = true;
      return pos + 1;
    } else if (c == ',') {
      if (expect_ != Expect::kAfterNumber) Fail(LevelProblem::kAngleStrayComma, ",", line);
      expect_ = Expect::kAfterComma;
      ++pos;
    } else {
      size_t end = pos + 1;
      while (end < text.size() && !IsBlank(text[end]) && text[end] != ',' && text[end] != ']') ++end;
      std::string_view token = text.substr(pos, end - pos);
      if (expect_ == Expect::kAfterNumber) Fail(LevelProblem::kAngleMissingComma, token, line);
      Add(token, line, listener);
      expect_ = Expect::kAfterNumber;
      pos = end;
    }
  }
  return pos;
}

void AngleList::Add(std::string_view token, int64_t line, AngleTileListener& listener) {
  if (!IsJsonNumber(token)) Fail(LevelProblem::kAngleNotNumber, token, line);
  std::optional<double> value = ParseDouble(token);
  if (!value) Fail(LevelProblem::kAngleOutOfRange, token, line);
  batch_.push_back(*value == kMidspinHeading ? kMidspinHeading : NormalizeHeading(*value));
  if (batch_.size() == kBatch) Flush(listener);
}

void AngleList::Flush(AngleTileListener& listener) {
  if (batch_.empty()) return;
  listener.OnAngleTiles(batch_);
  batch_.clear();
}

}  // namespace tiletune
