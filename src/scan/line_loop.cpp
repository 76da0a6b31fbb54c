#include "scan/line_loop.h"

#include "scan/line_reader.h"
#include "scan/line_scanner.h"

namespace tiletune {

namespace {

// Unchanged lines are written straight from the reader's buffer; the writer
// must take them in before the reader refills that buffer.
class ReleaseBeforeRefill : public LineReader::ReuseListener {
 public:
  explicit ReleaseBeforeRefill(LineWriter& out) : out_(out) {}
  void BeforeReuse() override { out_.ReleaseBorrowed(); }

 private:
  LineWriter& out_;
};

}  // namespace

void RunLineLoop(ByteSource& in, LevelPass& pass, LineWriter& out) {
  pass.OnStart();
  LineScanner scanner;
  ReleaseBeforeRefill release(out);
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
