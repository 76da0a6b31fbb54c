// The level line scanner. A level is JSON-like text with one item per line,
// but it is never parsed as JSON: a few fixed character pairs at fixed
// offsets are enough to capture the path, follow the file into its actions
// section and tell the lines of that section apart. Both passes rely on
// exactly these rules, so they live here once.
#ifndef TILETUNE_SCAN_LINE_SCANNER_H_
#define TILETUNE_SCAN_LINE_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/find_pair.h"

namespace tiletune {

enum class LineKind {
  kCapture,  // the path line, or a line before it
  kOutside,  // after the path, outside the actions section
  kAction,   // inside the actions section (or after it: it never closes)
  kClosing,  // "]" at position 1 once the section is open
};

class LineScanner {
 public:
  // Receives the tile characters as they are appended to the path, in path
  // order, a run of consecutive ones at a time.
  class CaptureHook {
   public:
    virtual ~CaptureHook() = default;
    virtual void OnCapture(std::string_view tiles) = 0;
  };

  // Classifies `line` (without its line end) and advances the scanner's
  // state; tile characters of the path line go to `path` and `hook`.
  LineKind Scan(std::string_view line, CaptureHook& hook) {
    // Nearly every line of a level is in the actions section: settle those
    // here, inline. The stage only grows once the path has been found.
    if (stage_ >= 2) return line.size() > 1 && line[1] == ']' ? LineKind::kClosing : LineKind::kAction;
    return ScanBeforeSection(line, hook);
  }

  // Tile characters of the path line; entry k belongs to floor k + 1.
  const std::string& path() const { return path_; }
  int32_t stage() const { return stage_; }

 private:
  LineKind ScanBeforeSection(std::string_view line, CaptureHook& hook);
  void CapturePath(std::string_view line, CaptureHook& hook);

  std::string path_;
  bool path_found_ = false;
  int32_t stage_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LINE_SCANNER_H_
