#include "app/answers.h"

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

std::string RefuseBpm(const Messages& messages, double bpm) {
  if (!(bpm > 0)) return std::string(messages[Text::kBpmAboveZero]);
  // A tile may take twice the circle's BPM (a full turn); beyond that the
  // file would get an infinite BPM.
  if (!std::isfinite(bpm * 2)) return std::string(messages[Text::kBpmTooLarge]);
  return "";
}

}  // namespace tiletune
