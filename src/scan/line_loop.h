// The one pass over a level: read each line, let the scanner classify it and
// the pass act on it, and write it out.
#ifndef TILETUNE_SCAN_LINE_LOOP_H_
#define TILETUNE_SCAN_LINE_LOOP_H_

#include <string_view>
#include <type_traits>

#include "scan/byte_stream.h"
#include "scan/level_pass.h"
#include "scan/line_reader.h"
#include "scan/line_scanner.h"
#include "scan/line_writer.h"

namespace tiletune {

namespace internal {

// Unchanged lines are written straight from the reader's buffer; the writer
// must take them in before the reader refills that buffer.
class ReleaseBeforeRefill : public LineReader::ReuseListener {
 public:
  explicit ReleaseBeforeRefill(LineWriter& out) : out_(out) {}
  void BeforeReuse() override { out_.ReleaseBorrowed(); }

 private:
  LineWriter& out_;
};

}  // namespace internal

// Copies `in` to `out` line by line with CR LF line ends, calling `pass` at
// its hooks. Does not flush `out`. Throws RunError when reading or writing
// fails, or when the pass stops the run.
//
// A template over the pass: given a final pass class whose action-line hook
// is inline, the hook becomes part of the loop, as it runs for nearly every
// line of a level.
template <typename Pass>
void RunLineLoop(ByteSource& in, Pass& pass, LineWriter& out) {
  static_assert(std::is_base_of_v<LevelPass, Pass>);
  pass.OnStart();
  LineScanner scanner;
  internal::ReleaseBeforeRefill release(out);
  LineReader reader(in, LineReader::kDefaultBlockSize, &release);
  Line line;
  while (reader.Next(&line)) {
    std::string_view str = line.text;
    switch (scanner.Scan(str, pass)) {
      case LineKind::kAction:
        str = pass.OnActionLine(line, scanner);
        break;
      case LineKind::kClosing:
        pass.OnClosingLine(scanner, out);
        break;
      case LineKind::kCapture:
      case LineKind::kOutside:
        break;
    }
    bool unchanged = str.data() == line.text.data() && str.size() == line.text.size();
    if (!unchanged && str.size() == line.text.size() && line.EndsAsWritten()) {
      // An edit that keeps the line's length goes into the read buffer, so
      // the line stays part of the run that is written straight from there.
      reader.Rewrite(line, str);
      unchanged = true;
    }
    if (unchanged && line.EndsAsWritten()) {
      out.WriteBorrowed(line.raw);
    } else {
      out.Write(str, line.has_line_end);
    }
  }
  // The reader's buffer goes away with it.
  out.ReleaseBorrowed();
}

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LINE_LOOP_H_
