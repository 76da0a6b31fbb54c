// The one pass over a level: read each line, let the scanner classify it and
// the pass act on it, and write it out.
#ifndef TILETUNE_SCAN_LINE_LOOP_H_
#define TILETUNE_SCAN_LINE_LOOP_H_

#include "scan/byte_stream.h"
#include "scan/level_pass.h"
#include "scan/line_writer.h"

namespace tiletune {

// Copies `in` to `out` line by line with CR LF line ends, calling `pass` at
// its hooks. Does not flush `out`. Throws RunError when reading or writing
// fails, or when the pass stops the run.
void RunLineLoop(ByteSource& in, LevelPass& pass, LineWriter& out);

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LINE_LOOP_H_
