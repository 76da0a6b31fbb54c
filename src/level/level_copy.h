// The one pass over a level: read it a block at a time, let the scanner
// find its structure (the top level key by key, the actions array by its
// block marks, see level_scanner.h) and the pass act on it, and write
// every byte out,
// each LF that lacks its CR given one, unchanged except where the pass
// raises a floor number or inserts lines at the end of the actions array.
//
// Bytes go from the reader's buffer to the writer in runs, as far as
// nothing may still change them. Two things hold bytes back for a while: a
// member of the actions array, from its opening brace until it closes (its
// floor number may change), and, between the array's members, whatever
// follows its last non-blank byte when that is not a comma (a comma must
// go right after it if anything is inserted after it), or the line the
// closing bracket may stand on alone. Held bytes stay in the reader's
// buffer; more than kLongestHeld of them is a level that never closes what
// it opened, and is refused rather than read into memory without end.
#ifndef TILETUNE_LEVEL_LEVEL_COPY_H_
#define TILETUNE_LEVEL_LEVEL_COPY_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/block_reader.h"
#include "io/byte_stream.h"
#include "io/line_writer.h"
#include "level/level_pass.h"
#include "level/level_reader.h"
#include "level/level_scanner.h"
#include "level/path_reading.h"

namespace tiletune {

class LevelCopy : private LevelScanner::Listener, private EventLineSink {
 public:
  // Far beyond any real event, and small enough to hold.
  static constexpr size_t kLongestHeld = size_t{64} << 20;

  struct Limits {
    size_t block_size = BlockReader::kDefaultBlockSize;
    size_t longest_held = kLongestHeld;
  };

  LevelCopy(LevelPass& pass, LineWriter& out) : LevelCopy(pass, out, Limits()) {}
  LevelCopy(LevelPass& pass, LineWriter& out, const Limits& limits) : pass_(pass), out_(out), limits_(limits) {}

  // Copies all of `in` to the writer given at construction, which it does
  // not flush. What the source, the sink or the pass throws goes through
  // (a read or a write that fails, a run the pass ends); throws LevelError
  // itself when the level cannot be read or more than the limit would have
  // to be held. `path`, when given, holds the
  // tiles of the path of these very bytes, read before: the pass gets them
  // from there (they are taken, and their memory freed) and the path is
  // passed over.
  LevelFacts Run(ByteSource& in, PathTiles* path = nullptr);

  // Bytes between the array's members looked at for the last non-blank
  // one, each as often as it was: a stretch of blanks held over many
  // blocks is looked at once, which the tests hold the copy to.
  uint64_t bytes_looked_between_members() const { return looked_between_; }

 private:
  // Offsets are in the input, counted from its first byte (see LevelReader).
  struct Edit {
    uint64_t at;     // where it starts
    size_t length;   // bytes it replaces
    std::string with;
  };

  // The reader's bytes from offset `from` to `to`.
  std::string_view Bytes(uint64_t from, uint64_t to) const;
  // The first byte that may not be written yet, `scanned` being where the
  // scanner stopped.
  uint64_t HoldPoint(uint64_t scanned);
  // Between the members of the actions array: how far the bytes up to
  // `end` may go out.
  uint64_t ArrayHoldPoint(uint64_t end);
  // Writes the input from written_ up to `end`, with the edits before it.
  void WriteUpTo(uint64_t end);

  // LevelScanner::Listener
  void OnLetterTiles(std::string_view letters) override { pass_.OnLetterTiles(letters); }
  void OnAngleTiles(std::span<const double> headings) override { pass_.OnAngleTiles(headings); }
  void OnMember(uint64_t open, uint64_t close, std::optional<int32_t> floor, uint64_t floor_start,
                uint64_t floor_end) override;
  void OnActionsEnd(uint64_t bracket) override;
  void OnSettingsBpm(double bpm) override { pass_.OnSettingsBpm(bpm); }
  // EventLineSink
  void WriteEventLine(std::string_view line) override;
  char* StartEventLine() override;
  void FinishEventLine(const char* end) override;
  // Room for a line of at most `most` bytes, after the previous line's end.
  char* OpenEventLine(size_t most);

  LevelPass& pass_;
  LineWriter& out_;
  Limits limits_;
  LevelReader* reader_ = nullptr;  // during Run

  uint64_t written_ = 0;              // offset up to which all is written
  bool written_to_line_end_ = false;  // ... and the last byte written is a LF
  // Pending, in ascending order: the edits that change the text's length.
  std::vector<Edit> edits_;

  // Between the array's members: the last non-blank byte written, a comma
  // or the opening bracket (anything else is held).
  char array_last_nonblank_ = 0;
  uint64_t looked_to_ = 0;  // ... and how far the bytes after it were looked at
  uint64_t looked_between_ = 0;  // see bytes_looked_between_members

  // How the lines a pass inserts join the array, worked out at its
  // closing bracket.
  struct Splice {
    uint64_t at = 0;                        // they go in front of this byte
    uint64_t comma_at = LevelScanner::kNone;  // the last member's missing comma goes here first
    bool line_end_first = false;            // the bracket shares its line: a line end goes first
    bool trailing_comma = false;            // the array ended in a comma, which its last line keeps
    bool opened = false;                    // the first line is written
  };
  Splice SpliceBefore(uint64_t bracket) const;
  Splice splice_;
  // The last inserted line is written but for its line end and, when it is
  // true, its final comma.
  std::optional<bool> open_line_owes_comma_;
  const char* event_line_ = nullptr;  // between StartEventLine and FinishEventLine
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_COPY_H_
