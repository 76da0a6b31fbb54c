#include "io/line_writer.h"

#include <algorithm>
#include <cstring>

#include "simd/byte_blocks.h"

namespace tiletune {

namespace {

// Borrowed runs up to this size are copied into the buffer rather than
// written on their own: below it, a write of its own costs more than the
// copy saves. Edited lines cut the runs short, every few dozen lines in the
// midspin pass.
constexpr size_t kLargestCopiedRun = size_t{64} << 10;

// Input copied with its CRs added goes into the buffer in pieces of at
// least this size, unless the buffer is smaller (as in the tests).
constexpr size_t kSmallestPiece = 64;

}  // namespace

LineWriter::LineWriter(ByteSink& sink, size_t buffer_size)
    : sink_(sink),
      capacity_(buffer_size < 2 ? 2 : buffer_size),
      buffer_(std::unique_ptr<char[]>(new char[capacity_])) {}

void LineWriter::Write(std::string_view text, bool line_end) {
  ReleaseBorrowed();
  // The usual case, a line that fits, in one step: a circle writes a line
  // for nearly every tile.
  if (text.size() + 2 <= capacity_ - used_) {
    char* at = buffer_.get() + used_;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    if (line_end) {
      at[text.size()] = '\r';
      at[text.size() + 1] = '\n';
      used_ += 2;
    }
    return;
  }
  Append(text.data(), text.size());
  if (line_end) Append("\r\n", 2);
}

char* LineWriter::ReserveRoom(size_t size) {
  ReleaseBorrowed();
  if (size > capacity_ - used_) FlushBuffer();
  reserved_in_spill_ = size > capacity_;
  if (!reserved_in_spill_) return buffer_.get() + used_;
  spill_.reset(new char[size]);
  return spill_.get();
}

void LineWriter::CommitSpill(const char* end) {
  Append(spill_.get(), static_cast<size_t>(end - spill_.get()));
  reserved_in_spill_ = false;
}

void LineWriter::CopyInput(std::string_view bytes) {
  if (bytes.empty()) return;
  size_t lf = FindBareLf(bytes.data(), bytes.size(), input_after_cr_);
  // The bytes up to the first LF that needs a CR go out borrowed; the rest
  // is copied with its CRs added in one pass (it would be copied line by
  // line anyway, each line too short to write alone).
  WriteBorrowed(bytes.substr(0, lf));
  if (lf < bytes.size()) {
    ReleaseBorrowed();
    AppendAddingCrs(bytes.substr(lf));
  }
  input_after_cr_ = bytes.back() == '\r';
}

void LineWriter::AppendAddingCrs(std::string_view bytes) {
  // The first byte is a LF with no CR before it.
  size_t done = 0;
  while (done < bytes.size()) {
    // Room for every byte to be a LF that needs a CR, and for pieces not
    // too small to be worth a call.
    if (capacity_ - used_ < std::min(capacity_, kSmallestPiece * 2)) FlushBuffer();
    size_t piece = std::min(bytes.size() - done, (capacity_ - used_) / 2);
    bool after_cr = done > 0 && bytes[done - 1] == '\r';
    used_ += CopyAddingCrs(bytes.data() + done, piece, after_cr, buffer_.get() + used_);
    done += piece;
  }
}

void LineWriter::StartBorrowed(std::string_view bytes) {
  if (bytes.empty()) return;
  ReleaseBorrowed();
  borrowed_ = bytes.data();
  borrowed_size_ = bytes.size();
}

void LineWriter::ReleaseBorrowed() {
  if (borrowed_size_ == 0) return;
  if (borrowed_size_ <= kLargestCopiedRun) {
    Append(borrowed_, borrowed_size_);
  } else {
    FlushBuffer();
    sink_.Write(borrowed_, borrowed_size_);
  }
  borrowed_ = nullptr;
  borrowed_size_ = 0;
}

void LineWriter::Append(const char* data, size_t size) {
  if (size == 0) return;
  if (size > capacity_ - used_) {
    FlushBuffer();
    if (size >= capacity_) {
      sink_.Write(data, size);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void LineWriter::Flush() {
  ReleaseBorrowed();
  FlushBuffer();
}

void LineWriter::FlushBuffer() {
  if (used_ == 0) return;
  sink_.Write(buffer_.get(), used_);
  used_ = 0;
}

}  // namespace tiletune
