// Splits a byte source into whole lines, however long, without ever copying
// more than the one line that straddles two blocks. A CR directly before the
// LF belongs to the line end, so CRLF and LF levels read alike; any other CR
// and every NUL byte are ordinary line content.
#ifndef TILETUNE_SCAN_LINE_READER_H_
#define TILETUNE_SCAN_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "scan/byte_stream.h"
#include "scan/find_line_feed.h"

namespace tiletune {

struct Line {
  std::string_view text;  // without the line end
  std::string_view raw;   // with the line end, as it stands in the input
  bool has_line_end;      // false only for a last line that lacks its LF
  // The line and every byte the reader holds after it, for a search that
  // runs on past the line. `fill` numbers the reader's fills of its buffer
  // from 1: bytes seen ahead are gone once the number changes.
  std::string_view ahead;
  uint64_t fill;

  // A line on its own, as a last line without a line end is read; fill 0
  // says that nothing is known ahead of it.
  static Line Alone(std::string_view text) { return Line{text, text, false, text, 0}; }

  // True when the line end is CR LF or missing: then `raw` is already the
  // text the output writes for the line, unchanged.
  bool EndsAsWritten() const { return raw.size() != text.size() + 1; }
};

class LineReader {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{1} << 20;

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

  // Overwrites the text of `line`, the line Next() handed out last, with
  // `text` of the same length, in the reader's own buffer.
  void Rewrite(const Line& line, std::string_view text);

 private:
  // Hands out the next whole line in the buffer, if there is one.
  bool TakeBufferedLine(Line* line) {
    const char* start = buffer_.get() + begin_;
    size_t available = end_ - begin_;
    if (scanned_ >= available) return false;
    const char* lf = FindLineFeed(start + scanned_, start + available);
    if (lf == nullptr) {
      scanned_ = available;  // a partial line: only the bytes read next need a look
      return false;
    }
    size_t raw_length = lf - start + 1;
    begin_ += raw_length;
    scanned_ = 0;
    size_t length = raw_length - 1;
    if (length > 0 && start[length - 1] == '\r') --length;
    *line = Line{std::string_view(start, length), std::string_view(start, raw_length), true,
                 std::string_view(start, available), fill_};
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
  uint64_t fill_ = 0;  // refills so far
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LINE_READER_H_
