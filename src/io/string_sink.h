// A byte sink that keeps everything written to it as a string: the page's
// list of changes and timeline, and the tests' outputs.
#ifndef TILETUNE_IO_STRING_SINK_H_
#define TILETUNE_IO_STRING_SINK_H_

#include <string>
#include <utility>

#include "io/byte_stream.h"

namespace tiletune {

class StringSink : public ByteSink {
 public:
  void Write(const char* data, size_t size) override { text_.append(data, size); }
  const std::string& text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace tiletune

#endif  // TILETUNE_IO_STRING_SINK_H_
