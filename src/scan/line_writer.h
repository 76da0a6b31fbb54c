// Buffers output lines and ends each one with CR LF, the line end of the
// levels this tool writes on every platform.
#ifndef TILETUNE_SCAN_LINE_WRITER_H_
#define TILETUNE_SCAN_LINE_WRITER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "scan/byte_stream.h"

namespace tiletune {

class LineWriter {
 public:
  static constexpr size_t kDefaultBufferSize = size_t{1} << 20;

  explicit LineWriter(ByteSink& sink, size_t buffer_size = kDefaultBufferSize);

  // Writes `text` followed by CR LF.
  void WriteLine(std::string_view text) { Write(text, true); }
  // Writes `text`, followed by CR LF when `line_end` is set.
  void Write(std::string_view text, bool line_end);
  // Hands everything buffered to the sink.
  void Flush();

 private:
  void Append(const char* data, size_t size);

  ByteSink& sink_;
  size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // uninitialized beyond used_
  size_t used_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_LINE_WRITER_H_
