#include "scan/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tiletune {

LineReader::LineReader(ByteSource& source, size_t block_size)
    : source_(source),
      block_size_(block_size == 0 ? 1 : block_size),
      buffer_(std::make_unique_for_overwrite<char[]>(block_size_)),
      capacity_(block_size_) {}

bool LineReader::Next(Line* line) {
  for (;;) {
    const char* start = buffer_.get() + begin_;
    size_t available = end_ - begin_;
    if (scanned_ < available) {
      const void* lf = std::memchr(start + scanned_, '\n', available - scanned_);
      if (lf != nullptr) {
        size_t length = static_cast<const char*>(lf) - start;
        begin_ += length + 1;
        scanned_ = 0;
        if (length > 0 && start[length - 1] == '\r') --length;
        *line = Line{std::string_view(start, length), true};
        return true;
      }
      scanned_ = available;
    }
    if (!Refill()) {
      // Refill may have moved the unconsumed bytes to the front.
      if (begin_ == end_) return false;
      *line = Line{std::string_view(buffer_.get() + begin_, end_ - begin_), false};
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
  }
}

bool LineReader::Refill() {
  if (at_end_) return false;
  // Keep the partial line at the front, and make room for a whole block
  // behind it: the buffer only grows when a single line outgrows it.
  size_t kept = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  if (capacity_ - end_ < block_size_) {
    // Doubling keeps a line of any length at a linear cost in copies.
    size_t capacity = std::max(end_ + block_size_, 2 * capacity_);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  size_t n = source_.Read(buffer_.get() + end_, capacity_ - end_);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  end_ += n;
  return true;
}

}  // namespace tiletune
