#include "scan/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tiletune {

LineReader::LineReader(ByteSource& source, size_t block_size, ReuseListener* listener)
    : source_(source),
      block_size_(block_size == 0 ? 1 : block_size),
      listener_(listener),
      buffer_(block_size_) {}

bool LineReader::NextAfterRefill(Line* line) {
  for (;;) {
    if (!Refill()) {
      // Refill may have moved the unconsumed bytes to the front.
      if (begin_ == end_) return false;
      std::string_view rest(buffer_.data() + begin_, end_ - begin_);
      *line = Line{rest, rest, false, rest, fill_};
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
    if (TakeBufferedLine(line)) return true;
  }
}

void LineReader::Rewrite(const Line& line, std::string_view text) {
  char* start = buffer_.data() + (line.text.data() - buffer_.data());
  std::memmove(start, text.data(), std::min(text.size(), line.text.size()));
}

bool LineReader::Refill() {
  if (at_end_) return false;
  if (listener_ != nullptr) listener_->BeforeReuse();
  ++fill_;
  // Keep the partial line at the front, and make room for a whole block
  // behind it: the buffer only grows when a single line outgrows it.
  size_t kept = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  if (buffer_.size() - end_ < block_size_) buffer_.resize(end_ + block_size_);
  size_t n = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  end_ += n;
  return true;
}

}  // namespace tiletune
