/*
 * Gathers text in one buffer so that the sink gets few, large writes; the last bytes reach it only
 * through a closing Flush().
 */
#include "scan/line_writer.h"

#include <cstring>

namespace tiletune {

LineWriter::LineWriter(ByteSink& sink, size_t buffer_size)
    : sink_(sink),
      capacity_(buffer_size < 2 ? 2 : buffer_size),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

void LineWriter::Write(std::string_view text, bool line_end) {
  Append(text.data(), text.size());
  if (line_end) Append("\r\n", 2);
}

void LineWriter::Append(const char* data, size_t size) {
  if (size == 0) return;
  // Subtracted, not added: used_ never exceeds capacity_, so this cannot wrap.
  if (size > capacity_ - used_) {
    Flush();
    // Goes out directly, in order, since the flush has emptied the buffer.
    if (size >= capacity_) {
      sink_.Write(data, size);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void LineWriter::Flush() {
  if (used_ == 0) return;
  sink_.Write(buffer_.get(), used_);
  used_ = 0;
}

}  // namespace tiletune
