// Splits a byte source into whole lines, however long, without ever copying
// more than the one line that straddles two blocks. A CR directly before the
// LF belongs to the line end, so CRLF and LF levels read alike; any other CR
// and every NUL byte are ordinary line content.
#ifndef TILETUNE_IO_LINE_READER_H_
#define TILETUNE_IO_LINE_READER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "io/byte_stream.h"

namespace tiletune {

struct Line {
  std::string_view text;  // without the line end
  std::string_view raw;   // with the line end, as it stands in the input
  bool has_line_end;      // false only for a last line that lacks its LF

  // True when the line end is CR LF or missing: then `raw` is already the
  // text the output writes for the line, unchanged.
  bool EndsAsWritten() const { return raw.size() != text.size() + 1; }
};

class LineReader {
 public:
  // Reads of 256 KiB cost no more time than reads of 1 MiB on the
  // benchmark's levels; with the writer's buffer of the same size they took
  // 1.6 MiB off the peak memory of the speed pass on an angle list.
  static constexpr size_t kDefaultBlockSize = size_t{256} << 10;

  // Hears when the reader is about to move or overwrite the lines it has
  // handed out, so that whoever still points into them can let go first.
  class ReuseListener {
   public:
    virtual ~ReuseListener() = default;
    virtual void BeforeReuse() = 0;
  };

  explicit LineReader(ByteSource& source, size_t block_size = kDefaultBlockSize,
                      ReuseListener* listener = nullptr);

  // Fills `line` with the next line; returns false at the end of the input.
  // The line stays valid until the reader reads more input, which it only
  // does after telling the listener.
  bool Next(Line* line) {
    // Inline, as it runs for every line: most lines are already buffered.
    return TakeBufferedLine(line) || NextAfterRefill(line);
  }

 private:
  // Hands out the next whole line in the buffer, if there is one.
  bool TakeBufferedLine(Line* line) {
    const char* start = buffer_.get() + begin_;
    size_t available = end_ - begin_;
    if (scanned_ >= available) return false;
    const void* lf = std::memchr(start + scanned_, '\n', available - scanned_);
    if (lf == nullptr) {
      scanned_ = available;  // a partial line: only the bytes read next need a look
      return false;
    }
    size_t raw_length = static_cast<const char*>(lf) - start + 1;
    begin_ += raw_length;
    scanned_ = 0;
    size_t length = raw_length - 1;
    if (length > 0 && start[length - 1] == '\r') --length;
    *line = Line{std::string_view(start, length), std::string_view(start, raw_length), true};
    return true;
  }
  bool NextAfterRefill(Line* line);
  // Reads more bytes behind the unconsumed ones; returns false at the end.
  bool Refill();

  ByteSource& source_;
  size_t block_size_;
  ReuseListener* listener_;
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

#endif  // TILETUNE_IO_LINE_READER_H_
