#include "scan/line_writer.h"

#include <cstring>

namespace tiletune {

LineWriter::LineWriter(ByteSink& sink, size_t buffer_size)
    : sink_(sink), buffer_(buffer_size < 2 ? 2 : buffer_size) {}

void LineWriter::Write(std::string_view text, bool line_end) {
  Append(text.data(), text.size());
  if (line_end) Append("\r\n", 2);
}

void LineWriter::Append(const char* data, size_t size) {
  if (size == 0) return;
  if (size > buffer_.size() - used_) {
    Flush();
    if (size >= buffer_.size()) {
      sink_.Write(data, size);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, data, size);
  used_ += size;
}

void LineWriter::Flush() {
  if (used_ == 0) return;
  sink_.Write(buffer_.data(), used_);
  used_ = 0;
}

}  // namespace tiletune
