// Byte sources and sinks: the seam between the line loop and wherever the
// bytes of a level really live (a file on disk, or a string in a test).
#ifndef TILETUNE_SCAN_BYTE_STREAM_H_
#define TILETUNE_SCAN_BYTE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tiletune {

// A failure that ends the run: reading the level, writing the output, or the
// answers running out. The message is ready to show to the user.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; returns 0 only at the end of the
  // input. Throws RunError when the read fails.
  virtual size_t Read(char* buffer, size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes or throws RunError.
  virtual void Write(const char* data, size_t size) = 0;
};

// In-memory ends, for tests and for anything that already holds the text.
class StringSource : public ByteSource {
 public:
  // Each read returns at most `max_read` bytes, the way a pipe may.
  explicit StringSource(std::string text, size_t max_read = SIZE_MAX)
      : text_(std::move(text)), max_read_(max_read == 0 ? 1 : max_read) {}
  size_t Read(char* buffer, size_t size) override;

 private:
  std::string text_;
  size_t max_read_;
  size_t pos_ = 0;
};

class StringSink : public ByteSink {
 public:
  void Write(const char* data, size_t size) override { text_.append(data, size); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_BYTE_STREAM_H_
