#include "io/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tiletune {

LineReader::LineReader(ByteSource& source, size_t block_size, ReuseListener* listener)
    : source_(source),
      block_size_(block_size == 0 ? 1 : block_size),
      listener_(listener),
      buffer_(std::unique_ptr<char[]>(new char[block_size_])),
      capacity_(block_size_) {}

bool LineReader::NextAfterRefill(Line* line) {
  for (;;) {
    if (!Refill()) {
      // Refill may have moved the unconsumed bytes to the front.
      if (begin_ == end_) return false;
      std::string_view rest(buffer_.get() + begin_, end_ - begin_);
      *line = Line{rest, rest, false};
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
    if (TakeBufferedLine(line)) return true;
  }
}

bool LineReader::Refill() {
  if (at_end_) return false;
  if (listener_ != nullptr) listener_->BeforeReuse();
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
    auto bigger = std::unique_ptr<char[]>(new char[capacity]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  // One block at a time: a buffer grown for a long line is only touched as
  // far as that line needs (the speed pass on the benchmark's angle level
  // peaked 1 MiB lower).
  size_t n = source_.Read(buffer_.get() + end_, std::min(capacity_ - end_, block_size_));
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  end_ += n;
  return true;
}

}  // namespace tiletune
