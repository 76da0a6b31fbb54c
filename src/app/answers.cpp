#include "app/answers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/int32_text.h"
#include "platform/number_text.h"

namespace tiletune {

std::optional<int32_t> ParseNumber(std::string_view token) { return ParseInt32(token, /*plus_allowed=*/true); }

std::optional<double> ParseBpm(std::string_view token) {
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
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
  std::optional<double> value = ParseDouble(token);
  return value ? *value : std::numeric_limits<double>::infinity();
}

std::string CleanFileName(std::string_view line) {
  size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  size_t last = line.find_last_not_of(" \t\r\n");
  std::string_view name = line.substr(first, last - first + 1);
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

std::string RefuseCircleCount(const Messages& messages, int32_t count, int32_t last_floor) {
  return count > 0 && last_floor < 1 ? std::string(messages[Text::kNoCircleFloors]) : "";
}

std::string RefuseStartTile(const Messages& messages, int32_t tile, int32_t last_floor) {
  return tile < 1 || tile > last_floor ? messages.CircleOutsidePath(last_floor) : "";
}

std::string RefuseEndTile(const Messages& messages, int32_t tile, int32_t last_floor) {
  return tile > last_floor ? messages.CircleOutsidePath(last_floor) : "";
}

double LargestBpm() {
  // A tile's BPM is the circle's / 180 * its travel angle, at most 360.
  auto fits = [](double bpm) { return std::isfinite(bpm / 180.0 * 360.0); };
  const double infinity = std::numeric_limits<double>::infinity();
  double bpm = std::numeric_limits<double>::max() / 2;
  while (!fits(bpm)) bpm = std::nextafter(bpm, 0.0);
  while (fits(std::nextafter(bpm, infinity))) bpm = std::nextafter(bpm, infinity);
  return bpm;
}

std::string RefuseBpm(const Messages& messages, double bpm) {
  if (!(bpm > 0)) return std::string(messages[Text::kBpmAboveZero]);
  static const double largest = LargestBpm();
  if (bpm > largest) {
    // The shortest text that reads back as the limit itself.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, largest).ptr;
    return messages.BpmTooLarge(std::string(text, end));
  }
  return "";
}

}  // namespace tiletune
