#include "io/block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tiletune {

BlockReader::BlockReader(ByteSource& source, size_t block_size)
    : source_(source), block_size_(block_size == 0 ? 1 : block_size) {}

size_t BlockReader::Refill(size_t keep) {
  keep = std::min(keep, size_);
  size_t kept = size_ - keep;
  if (keep > 0 && kept > 0) std::memmove(buffer_, buffer_ + keep, kept);
  size_ = kept;
  offset_ += keep;
  if (at_end_) return 0;
  if (capacity_ - size_ < block_size_) {
    // Doubling keeps a long stretch of any length at a linear cost in
    // copies; realloc moves the pages of a large buffer rather than copy
    // them, so growing does not hold the old buffer and the new at once.
    size_t capacity = std::max(size_ + block_size_, 2 * capacity_);
    void* bigger = std::realloc(buffer_, capacity);
    if (bigger == nullptr) throw std::bad_alloc();
    buffer_ = static_cast<char*>(bigger);
    capacity_ = capacity;
  }
  // One block at a time: a buffer grown for a long member is only touched
  // as far as that member needs.
  size_t n = source_.Read(buffer_ + size_, block_size_);
  if (n == 0) at_end_ = true;
  size_ += n;
  return n;
}

}  // namespace tiletune
