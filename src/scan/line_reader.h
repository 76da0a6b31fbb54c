// Splits a byte source into whole lines, however long, without ever copying
// more than the one line that straddles two blocks. A CR directly before the
// LF belongs to the line end, so CRLF and LF levels read alike; any other CR
// and every NUL byte are ordinary line content.
#ifndef TILETUNE_SCAN_LINE_READER_H_
#define TILETUNE_SCAN_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "scan/byte_stream.h"

namespace tiletune {

struct Line {
  std::string_view text;  // without the line end
  bool has_line_end;      // false only for a last line that lacks its LF
};

class LineReader {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{1} << 20;

  explicit LineReader(ByteSource& source, size_t block_size = kDefaultBlockSize);

  // Fills `line` with the next line; returns false at the end of the input.
  // The text stays valid until the next call.
  bool Next(Line* line);

 private:
  // Reads more bytes behind the unconsumed ones; returns false at the end.
  bool Refill();

  ByteSource& source_;
  size_t block_size_;
  // Left uninitialized: only bytes the source has filled are ever looked
  // at, and a short level should not pay for clearing a whole block.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t begin_ = 0;    // first byte not yet handed out
  size_t end_ = 0;      // one past the last byte read
  size_t scanned_ = 0;  // bytes from begin_ already searched for a LF
  bool at_end_ = false;
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LINE_READER_H_
