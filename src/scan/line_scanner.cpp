#include "scan/line_scanner.h"

#include <algorithm>

namespace tiletune {

namespace {

// From the quote before the path key to the value's opening quote: the
// quote, an eight-letter key, its closing quote, a colon and a space.
constexpr size_t kPathValueOffset = 12;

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

}  // namespace tiletune
