// Buffers the output and ends each line with CR LF, the line end of the
// levels this tool writes on every platform. Bytes of the input pass
// through with every LF that lacks its CR given one; runs of them that are
// already in memory as they are to be written are borrowed instead of
// copied, so a level that is mostly copied through goes to the sink in
// large writes straight from the reader's buffer.
#ifndef TILETUNE_IO_LINE_WRITER_H_
#define TILETUNE_IO_LINE_WRITER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "io/byte_stream.h"

namespace tiletune {

class LineWriter {
 public:
  // As large as the reader's blocks (see BlockReader::kDefaultBlockSize).
  static constexpr size_t kDefaultBufferSize = size_t{256} << 10;

  explicit LineWriter(ByteSink& sink, size_t buffer_size = kDefaultBufferSize);

  // Writes `text` followed by CR LF.
  void WriteLine(std::string_view text) { Write(text, true); }
  // Writes `text`, followed by CR LF when `line_end` is set.
  void Write(std::string_view text, bool line_end);
  // Writes `bytes` exactly as they are. Bytes that directly follow those of
  // the previous call in memory join them, uncopied, into one write. The
  // caller keeps them unchanged until ReleaseBorrowed() or Flush().
  void WriteBorrowed(std::string_view bytes) {
    if (borrowed_size_ != 0 && borrowed_ + borrowed_size_ == bytes.data()) {
      borrowed_size_ += bytes.size();  // the usual case: the next line of a run
    } else {
      StartBorrowed(bytes);
    }
  }
  // Writes bytes of the input, borrowed as WriteBorrowed does, with a CR
  // put before every LF that has none before it in the input (the byte
  // before `bytes` is the last one given to CopyInput or SkipInput).
  void CopyInput(std::string_view bytes);
  // Bytes of the input that are not written (a replaced floor number): the
  // next input byte follows them, not what was written before them.
  void SkipInput(std::string_view bytes) {
    if (!bytes.empty()) input_after_cr_ = bytes.back() == '\r';
  }
  // Room for `size` bytes after everything written so far, for a line to be
  // built in place rather than built and then copied; Commit hands back its
  // end. Nothing else may be written in between.
  char* Reserve(size_t size) {
    // Inline for the usual case, a line that fits behind the buffered
    // bytes: a circle writes a line for nearly every tile, and the
    // whole-path circle on the 9 MB letter level ran 68.8M instructions so,
    // 69.9M with a call a line (callgrind).
    if (borrowed_size_ == 0 && size <= capacity_ - used_) {
      reserved_in_spill_ = false;
      return buffer_.get() + used_;
    }
    return ReserveRoom(size);
  }
  void Commit(const char* end) {
    if (!reserved_in_spill_) {
      used_ = static_cast<size_t>(end - buffer_.get());
      return;
    }
    CommitSpill(end);
  }
  // Copies or writes out the borrowed bytes, so their memory may change.
  void ReleaseBorrowed();
  // Hands everything written so far to the sink.
  void Flush();

 private:
  char* ReserveRoom(size_t size);
  void CommitSpill(const char* end);
  void StartBorrowed(std::string_view bytes);
  // Copies input bytes into the buffer, flushing it as it fills, with a CR
  // before each LF that lacks one.
  void AppendAddingCrs(std::string_view bytes);
  void Append(const char* data, size_t size);
  void FlushBuffer();

  ByteSink& sink_;
  size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // uninitialized beyond used_
  size_t used_ = 0;
  // Borrowed bytes, which come after the buffered ones.
  const char* borrowed_ = nullptr;
  size_t borrowed_size_ = 0;
  bool input_after_cr_ = false;  // the last input byte was a CR
  // Where a reserved line larger than the buffer is built.
  std::unique_ptr<char[]> spill_;
  bool reserved_in_spill_ = false;
};

}  // namespace tiletune

#endif  // TILETUNE_IO_LINE_WRITER_H_
