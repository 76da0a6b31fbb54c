/*
 * Refills the buffer behind the kept bytes, then resumes the scan where it stopped.
 */
#include "level/level_reader.h"

namespace tiletune {

bool LevelReader::Advance(uint64_t keep, LevelScanner::Listener& listener) {
  bool more = blocks_.Refill(static_cast<size_t>(keep - base())) > 0;
  if (scanner_.done()) {
    scanned_ = end();
  } else {
    // base() is read after Refill, which may move it.
    scanned_ = base() + scanner_.Scan(text(), base(), static_cast<size_t>(scanned_ - base()), !more, listener);
  }
  return more;
}

}  // namespace tiletune
