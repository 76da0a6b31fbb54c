// Byte sources of strings (and the core's string sink), for tests that
// copy levels held in strings.
#ifndef TILETUNE_TESTS_STRING_STREAMS_H_
#define TILETUNE_TESTS_STRING_STREAMS_H_

#include <cstdint>
#include <string>
#include <utility>

#include "io/byte_stream.h"
#include "io/string_sink.h"
#include "platform/memory_file_system.h"

namespace tiletune::testing {

// The text a StringSource reads, made before the source that reads it.
struct OwnedText {
  std::string text;
};

// Bytes of a string of its own, read as the platform reads memory.
class StringSource : private OwnedText, public MemorySource {
 public:
  // Each read returns at most `max_read` bytes, the way a pipe may; a
  // source that can go back to its start is like a file on disk.
  explicit StringSource(std::string text, size_t max_read = SIZE_MAX, bool can_rewind = false)
      : OwnedText{std::move(text)}, MemorySource(OwnedText::text, Reading(max_read, can_rewind)) {}

 private:
  static Options Reading(size_t max_read, bool can_rewind) {
    Options options;
    options.piped = !can_rewind;
    options.most_a_read = max_read;
    return options;
  }
};

// The core's own, under the name the tests have always used.
using StringSink = tiletune::StringSink;

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_STRING_STREAMS_H_
