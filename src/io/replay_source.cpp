#include "io/replay_source.h"

#include <algorithm>
#include <cstring>

namespace tiletune {

size_t ReplaySource::Read(char* buffer, size_t size) {
  if (!looking_ && replayed_ < kept_.size()) {
    size_t n = std::min(size, kept_.size() - replayed_);
    std::memcpy(buffer, kept_.data() + replayed_, n);
    replayed_ += n;
    if (replayed_ == kept_.size()) {
      kept_.clear();
      kept_.shrink_to_fit();
      replayed_ = 0;
    }
    return n;
  }
  size_t n = source_->Read(buffer, size);
  if (looking_ && keeping_) kept_.append(buffer, n);
  return n;
}

bool ReplaySource::Rewind() {
  if (!looking_ || !keeping_) {
    looking_ = false;
    return source_->Rewind();
  }
  looking_ = false;
  replayed_ = 0;
  return true;
}

}  // namespace tiletune
