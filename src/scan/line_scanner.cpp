#include "scan/line_scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tiletune {

namespace {

// From the quote before the path key to the value's opening quote: the
// quote, an eight-letter key, its closing quote, a colon and a space.
constexpr size_t kPathValueOffset = 12;
// From the f of the floor key to the number's first character.
constexpr size_t kFloorNumberOffset = 8;

}  // namespace

LineKind LineScanner::ScanBeforeSection(std::string_view line, CaptureHook& hook) {
  if (!path_found_) {
    CapturePath(line, hook);
    return LineKind::kCapture;
  }
  if (stage_ == 0) {
    if (line.find("\"ac") != std::string_view::npos) stage_ = 1;
    return LineKind::kOutside;
  }
  if (stage_ == 1) {
    auto brackets = std::count(line.begin(), line.end(), '[');
    // The stage only tells "open or not" from here on; cap it rather than
    // let a pathological line overflow it.
    stage_ = static_cast<int32_t>(std::min<int64_t>(stage_ + brackets, 2));
  }
  return LineKind::kOutside;
}

void LineScanner::CapturePath(std::string_view line, CaptureHook& hook) {
  size_t quote = FindPair(line, '"', 'p');
  if (quote == std::string_view::npos) return;
  path_found_ = true;
  // The scan examines the value's opening quote and every character after
  // it; anything but quotes, commas and spaces is a tile, even text that
  // follows the value's closing quote on the same line.
  size_t run = quote + kPathValueOffset;  // start of the current run of tiles
  for (size_t pos = run; pos <= line.size(); ++pos) {
    if (pos < line.size()) {
      char c = line[pos];
      if (c != '"' && c != ',' && c != ' ') continue;
    }
    if (pos > run) {
      std::string_view tiles = line.substr(run, pos - run);
      path_.append(tiles);
      hook.OnCapture(tiles);
    }
    run = pos + 1;
  }
}

std::optional<FloorField> ReadFloorField(std::string_view line) {
  size_t key = FindPair(line, 'f', 'l');
  if (key == std::string_view::npos) return std::nullopt;
  size_t start = key + kFloorNumberOffset;
  // Folds up to the comma in the same walk that looks for it: a line
  // without one has no field, and neither has a value out of range, so the
  // walk may stop at whichever comes first.
  int64_t value = 0;
  for (size_t pos = start; pos < line.size(); ++pos) {
    if (line[pos] == ',') return FloorField{static_cast<int32_t>(value), start, pos};
    // Bytes count as signed, the way the level's text was always read.
    auto c = static_cast<int8_t>(line[pos]);
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min()) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace tiletune
