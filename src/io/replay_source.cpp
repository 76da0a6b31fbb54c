/*
 * Each read comes from one of three places: the kept pieces during a repeated look, the front
 * piece after Rewind, or else the source itself, whose bytes are kept only while looking.
 */
#include "io/replay_source.h"

#include <algorithm>
#include <cstring>

namespace tiletune {

size_t ReplaySource::Read(char* buffer, size_t size) {
  if (looking_ && looked_ < kept_size_) {
    // Another look: the kept pieces stay, for the whole read after it.
    const std::string& piece = kept_[looked_ / kPieceSize];
    // With looked_ at 1.5 MiB this is 0.5 MiB into piece 1; a read stops at the piece's end, so it
    // may return less than size.
    size_t at = looked_ % kPieceSize;
    size_t n = std::min(size, piece.size() - at);
    std::memcpy(buffer, piece.data() + at, n);
    looked_ += n;
    return n;
  }
  if (!looking_ && !kept_.empty()) {
    const std::string& piece = kept_.front();
    size_t n = std::min(size, piece.size() - replayed_);
    std::memcpy(buffer, piece.data() + replayed_, n);
    replayed_ += n;
    if (replayed_ == piece.size()) {
      kept_.pop_front();
      replayed_ = 0;
    }
    return n;
  }
  size_t n = source_->Read(buffer, size);
  if (looking_ && keeping_) {
    Keep(buffer, n);
    // Keeps looked_ equal to kept_size_, so the next read goes to the source again.
    looked_ += n;
  }
  return n;
}

void ReplaySource::Keep(const char* bytes, size_t size) {
  while (size > 0) {
    if (kept_.empty() || kept_.back().size() == kPieceSize) kept_.emplace_back().reserve(kPieceSize);
    std::string& piece = kept_.back();
    size_t n = std::min(size, kPieceSize - piece.size());
    piece.append(bytes, n);
    bytes += n;
    size -= n;
    kept_size_ += n;
  }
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

bool ReplaySource::LookAgain() {
  if (!keeping_) return source_->Rewind();
  looked_ = 0;
  // False once Rewind has ended the look, as replayed pieces may already be freed.
  return looking_;
}

}  // namespace tiletune
