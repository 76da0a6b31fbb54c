// Reads a byte source a block at a time into one buffer, keeping at its
// front whatever the caller still needs of the bytes already read (a member
// of the actions array that goes on in the next block, say). The buffer
// grows only when what is kept and a block no longer fit, so its size
// follows the longest stretch kept, never the file or a line.
#ifndef TILETUNE_IO_BLOCK_READER_H_
#define TILETUNE_IO_BLOCK_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/byte_stream.h"

namespace tiletune {

class BlockReader {
 public:
  // Reads of 256 KiB cost no more time than reads of 1 MiB on the
  // benchmark's levels; with the writer's buffer of the same size they took
  // 1.6 MiB off the peak memory of the speed pass on an angle list.
  static constexpr size_t kDefaultBlockSize = size_t{256} << 10;

  explicit BlockReader(ByteSource& source, size_t block_size = kDefaultBlockSize);
  ~BlockReader() { std::free(buffer_); }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Drops the bytes before offset `keep`, moves the rest to the front and
  // reads up to one block behind them. Returns the number of bytes read: 0
  // only at the end of the input. Throws what the source throws when the
  // read fails (FileError for a file).
  size_t Refill(size_t keep);

  // The bytes read and not dropped. Valid until the next Refill.
  std::string_view text() const { return std::string_view(buffer_, size_); }
  // The offset in the input of text()[0]: every byte dropped so far.
  uint64_t offset() const { return offset_; }
  // The same bytes, for a caller that changes some of them in place before
  // they are written (a floor number replaced by one of its width).
  char* data() { return buffer_; }

 private:
  ByteSource& source_;
  size_t block_size_;
  // Left uninitialized beyond size_: only bytes the source has filled are
  // looked at, and a short level should not pay for clearing a block. From
  // malloc, so that growing it can move its pages rather than copy them.
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  uint64_t offset_ = 0;
  bool at_end_ = false;
};

}  // namespace tiletune

#endif  // TILETUNE_IO_BLOCK_READER_H_
