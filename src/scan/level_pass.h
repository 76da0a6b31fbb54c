// What a pass over a level can do at each kind of line. The line loop
// copies every line to the output and calls the pass at three points.
#ifndef TILETUNE_SCAN_LEVEL_PASS_H_
#define TILETUNE_SCAN_LEVEL_PASS_H_

#include <string_view>

#include "scan/line_reader.h"
#include "scan/line_scanner.h"
#include "scan/line_writer.h"

namespace tiletune {

class LevelPass : public LineScanner::CaptureHook {
 public:
  // Runs once, before the first line is read.
  virtual void OnStart() {}
  // The tile characters of the path, in path order, a run at a time.
  void OnCapture(std::string_view /*tiles*/) override {}
  // Returns the text to write for an action line: `line.text` itself, or an
  // edited copy that the pass owns until its next call.
  virtual std::string_view OnActionLine(const Line& line, const LineScanner& /*scanner*/) {
    return line.text;
  }
  // Runs before a closing line is written; may write lines in front of it.
  virtual void OnClosingLine(const LineScanner& /*scanner*/, LineWriter& /*out*/) {}
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LEVEL_PASS_H_
