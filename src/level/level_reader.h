// The one loop that reads a level: a block of the input at a time into
// the block reader's buffer, each scanned as it comes (the scanner marks
// and walks it, see level_scanner.h), behind whatever the caller still
// keeps. Every offset is counted from the input's first byte, so
// nothing that holds one needs adjusting when the buffer moves on.
//
// The copy, the look at the path before the questions, and the tests all
// read through it.
#ifndef TILETUNE_LEVEL_LEVEL_READER_H_
#define TILETUNE_LEVEL_LEVEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/block_reader.h"
#include "io/byte_stream.h"
#include "level/level_scanner.h"

namespace tiletune {

class LevelReader {
 public:
  LevelReader(ByteSource& in, size_t block_size) : blocks_(in, block_size) {}

  // Drops the bytes before offset `keep` (at most scanned()), reads a block
  // behind the rest and scans it, the listener seeing the new text. Returns
  // false when the input has ended: its last bytes are scanned, as the
  // end. Once the scanner is done, the bytes are read unscanned.
  bool Advance(uint64_t keep, LevelScanner::Listener& listener);

  LevelScanner& scanner() { return scanner_; }
  const LevelScanner& scanner() const { return scanner_; }
  // The bytes read and not dropped; valid until the next Advance.
  std::string_view text() const { return blocks_.text(); }
  // ... the same, for a caller that changes some in place before they go out.
  char* data() { return blocks_.data(); }
  // The offset in the input of text()[0], and just past its last byte.
  uint64_t base() const { return blocks_.offset(); }
  uint64_t end() const { return base() + text().size(); }
  // Where the scanner goes on.
  uint64_t scanned() const { return scanned_; }

 private:
  BlockReader blocks_;
  LevelScanner scanner_;
  uint64_t scanned_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_READER_H_
