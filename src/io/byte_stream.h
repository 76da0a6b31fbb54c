// Byte sources and sinks: the seam between the copy of a level and wherever
// its bytes really live (a file on disk, memory in the browser, a string in
// a test).
#ifndef TILETUNE_IO_BYTE_STREAM_H_
#define TILETUNE_IO_BYTE_STREAM_H_

#include <cstddef>

namespace tiletune {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; returns 0 only at the end of the
  // input. Throws RunError when the read fails.
  virtual size_t Read(char* buffer, size_t size) = 0;
  // Goes back to the first byte, when the source can (a file on disk,
  // bytes in memory); false for one that cannot (a pipe, a terminal).
  virtual bool Rewind() { return false; }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes or throws RunError.
  virtual void Write(const char* data, size_t size) = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_IO_BYTE_STREAM_H_
