// In-memory byte sources (and the core's string sink), for tests that copy
// levels held in strings.
#ifndef TILETUNE_TESTS_STRING_STREAMS_H_
#define TILETUNE_TESTS_STRING_STREAMS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "io/byte_stream.h"
#include "io/string_sink.h"

namespace tiletune::testing {

class StringSource : public ByteSource {
 public:
  // Each read returns at most `max_read` bytes, the way a pipe may; a
  // source that can go back to its start is like a file on disk.
  explicit StringSource(std::string text, size_t max_read = SIZE_MAX, bool can_rewind = false)
      : text_(std::move(text)), max_read_(max_read == 0 ? 1 : max_read), can_rewind_(can_rewind) {}
  size_t Read(char* buffer, size_t size) override {
    size_t n = std::min({size, max_read_, text_.size() - pos_});
    if (n > 0) std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Rewind() override {
    if (can_rewind_) pos_ = 0;
    return can_rewind_;
  }

 private:
  std::string text_;
  size_t max_read_;
  bool can_rewind_;
  size_t pos_ = 0;
};

// A file on disk, as far as a reader can tell: it goes back to its start
// and shows its end.
class FileLikeSource : public ByteSource {
 public:
  explicit FileLikeSource(std::string text) : text_(std::move(text)) {}
  size_t Read(char* buffer, size_t size) override {
    size_t n = std::min(size, text_.size() - pos_);
    if (n > 0) std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Rewind() override {
    pos_ = 0;
    return true;
  }
  std::optional<size_t> ReadTail(char* buffer, size_t size) override {
    size_t n = std::min(size, text_.size());
    if (n > 0) std::memcpy(buffer, text_.data() + text_.size() - n, n);
    return n;
  }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// The core's own, under the name the tests have always used.
using StringSink = tiletune::StringSink;

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_STRING_STREAMS_H_
