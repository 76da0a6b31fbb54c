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
  // A source that can go back to its start is sent there at once, so that
  // the look and the whole read begin at the same byte, and what the look
  // reads need not be kept (an angle list of 8 MB was kept, and copied as
  // it grew, only to be dropped).
  explicit ReplaySource(std::unique_ptr<ByteSource> source)
      : source_(std::move(source)), keeping_(!source_->Rewind()) {}

  size_t Read(char* buffer, size_t size) override;
  // Ends the look: from now on the bytes come again from the first one.
  // False only when a source that could go back to its start no longer
  // can.
  bool Rewind() override;
  std::optional<size_t> ReadTail(char* buffer, size_t size) override { return source_->ReadTail(buffer, size); }

 private:
  std::unique_ptr<ByteSource> source_;
  bool keeping_;         // the source cannot go back: what the look reads is kept
  bool looking_ = true;
  std::string kept_;
  size_t replayed_ = 0;  // bytes of kept_ handed out again
};

}  // namespace tiletune

#endif  // TILETUNE_IO_REPLAY_SOURCE_H_
