// Byte sources and sinks: the seam between the copy of a level and wherever
// its bytes really live (a file on disk, memory in the browser, a string in
// a test).
#ifndef TILETUNE_IO_BYTE_STREAM_H_
#define TILETUNE_IO_BYTE_STREAM_H_

#include <cstddef>
#include <optional>

namespace tiletune {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; returns 0 only at the end of the
  // input. Throws when the read fails (the platform's files throw
  // FileError).
  virtual size_t Read(char* buffer, size_t size) = 0;
  // Goes back to the first byte, when the source can (a file on disk,
  // bytes in memory); false for one that cannot (a pipe, a terminal).
  virtual bool Rewind() { return false; }
  // Reads the last bytes of a regular file, up to `size` of them, into
  // `buffer` and returns how many; where the next Read continues is left
  // as it was. Nothing for a source without a known end (a pipe, a
  // terminal, a device).
  virtual std::optional<size_t> ReadTail(char* /*buffer*/, size_t /*size*/) { return std::nullopt; }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes or throws (the platform's files throw
  // FileError).
  virtual void Write(const char* data, size_t size) = 0;
};

// Where a run that writes nothing sends its bytes.
class DiscardedBytes : public ByteSink {
 public:
  void Write(const char*, size_t) override {}
};

}  // namespace tiletune

#endif  // TILETUNE_IO_BYTE_STREAM_H_
