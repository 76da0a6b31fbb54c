// A source read twice from its start but opened once: first for a look at
// its beginning, then whole. A pipe, a FIFO or a terminal can be read only
// once, and a name such as /dev/stdin may not lead to the same bytes when
// opened again, so what the look read is kept and handed out again, unless
// the source itself can go back to its start.
#ifndef TILETUNE_IO_REPLAY_SOURCE_H_
#define TILETUNE_IO_REPLAY_SOURCE_H_

#include <memory>
#include <string>

#include "io/byte_stream.h"

namespace tiletune {

class ReplaySource : public ByteSource {
 public:
  explicit ReplaySource(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  size_t Read(char* buffer, size_t size) override;
  // Ends the look: from now on the bytes come again from the first one.
  // Always true.
  bool Rewind() override;

 private:
  std::unique_ptr<ByteSource> source_;
  bool looking_ = true;  // what is read is kept, unless the source rewinds
  std::string kept_;
  size_t replayed_ = 0;  // bytes of kept_ handed out again
};

}  // namespace tiletune

#endif  // TILETUNE_IO_REPLAY_SOURCE_H_
