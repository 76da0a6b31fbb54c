#include "scan/line_loop.h"

#include "scan/line_reader.h"
#include "scan/line_scanner.h"

namespace tiletune {

void RunLineLoop(ByteSource& in, LevelPass& pass, LineWriter& out) {
  pass.OnStart();
  LineScanner scanner;
  LineReader reader(in);
  Line line;
  while (reader.Next(&line)) {
    std::string_view str = line.text;
    switch (scanner.Scan(str, pass)) {
      case LineKind::kAction:
        str = pass.OnActionLine(str, scanner);
        break;
      case LineKind::kClosing:
        pass.OnClosingLine(scanner, out);
        break;
      case LineKind::kCapture:
      case LineKind::kOutside:
        break;
    }
    out.Write(str, line.has_line_end);
  }
}

}  // namespace tiletune
