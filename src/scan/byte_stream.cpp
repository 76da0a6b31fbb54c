/*
 * Serves a held string in capped pieces, returning 0 once the position reaches its end.
 */
#include "scan/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace tiletune {

size_t StringSource::Read(char* buffer, size_t size) {
  size_t n = std::min({size, max_read_, text_.size() - pos_});
  if (n > 0) std::memcpy(buffer, text_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace tiletune
