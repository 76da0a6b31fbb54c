// A source read more than once from its start but opened once: first for
// looks at it (up to its path, then on through its actions), then whole. A pipe, a FIFO or a terminal can be read only
// once, and a name such as /dev/stdin may not lead to the same bytes when
// opened again, so what the look read is kept and handed out again, unless
// the source itself can go back to its start.
#ifndef TILETUNE_IO_REPLAY_SOURCE_H_
#define TILETUNE_IO_REPLAY_SOURCE_H_

#include <cstddef>
#include <deque>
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
  // What the look reads is kept, the source being unable to go back.
  bool keeps_look() const { return keeping_; }
  // Ends the look: from now on the bytes come again from the first one.
  // False only when a source that could go back to its start no longer
  // can.
  bool Rewind() override;
  // Goes back to the first byte for another look: what was kept is handed
  // out again, and what is read beyond it kept too. False as for Rewind.
  bool LookAgain();
  std::optional<size_t> ReadTail(char* buffer, size_t size) override { return source_->ReadTail(buffer, size); }

 private:
  // Kept in pieces, so that keeping more never copies what is kept (a
  // string grown to 64 MiB held its old and new buffers at once: a peak of
  // 130 MB), and each piece is freed once handed out again.
  static constexpr size_t kPieceSize = size_t{1} << 20;

  void Keep(const char* bytes, size_t size);

  std::unique_ptr<ByteSource> source_;
  bool keeping_;         // the source cannot go back: what the look reads is kept
  bool looking_ = true;
  std::deque<std::string> kept_;
  // While looking: how far into what is kept this look has read (pieces
  // are full but for the last, so the piece is at / kPieceSize).
  size_t looked_ = 0;
  size_t kept_size_ = 0;
  size_t replayed_ = 0;  // after the look: bytes of kept_.front() handed out again
};

}  // namespace tiletune

#endif  // TILETUNE_IO_REPLAY_SOURCE_H_
