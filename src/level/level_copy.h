// The one pass over a level: read it a block at a time, let the scanner
// find its structure and the pass act on it, and write every byte out,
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
#include <string>
#include <string_view>
#include <vector>

#include "io/block_reader.h"
#include "io/byte_stream.h"
#include "io/line_writer.h"
#include "level/level_pass.h"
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
  // not flush. Throws RunError when reading or writing fails or the pass
  // stops the run, and LevelError when the path cannot be read or more
  // than the limit would have to be held. `path`, when given, holds the
  // tiles of the path of these very bytes, read before: the pass gets them
  // from there (they are taken, and their memory freed) and the path is
  // passed over.
  LevelFacts Run(ByteSource& in, PathTiles* path = nullptr);

 private:
  struct Edit {
    size_t at;           // offset in the text
    size_t length;       // bytes it replaces
    std::string with;
  };

  // The first byte that may not be written yet, `scanned` being where the
  // scanner stopped.
  size_t HoldPoint(size_t scanned);
  // Between the members of the actions array: how far the bytes up to
  // `end` may go out.
  size_t ArrayHoldPoint(size_t end);
  // Writes the text from written_ up to `end`, with the edits before it.
  void WriteUpTo(size_t end);
  // The first `count` bytes of the text are dropped: offsets move down.
  void Drop(size_t count);

  // LevelScanner::Listener
  void OnLetterTiles(std::string_view letters) override { pass_.OnLetterTiles(letters); }
  void OnAngleTiles(std::span<const double> headings) override { pass_.OnAngleTiles(headings); }
  void OnMember(size_t open, size_t close, std::optional<int32_t> floor, size_t floor_start,
                size_t floor_end) override;
  void OnActionsEnd(size_t bracket) override;
  void OnSettingsBpm(double bpm) override { pass_.OnSettingsBpm(bpm); }
  // EventLineSink
  void WriteEventLine(std::string_view line) override;

  LevelPass& pass_;
  LineWriter& out_;
  Limits limits_;
  LevelScanner scanner_;

  std::string_view text_;         // the reader's bytes
  char* bytes_ = nullptr;         // ... the same, to change in place
  size_t written_ = 0;            // offset in text_ up to which all is written
  bool written_to_line_end_ = false;  // ... and the last byte written is a LF
  // Pending, in ascending order: the edits that change the text's length.
  std::vector<Edit> edits_;

  // At the end of the actions array, until the first inserted line.
  bool insertion_started_ = false;
  size_t insert_at_ = 0;
  bool break_before_insert_ = false;
  size_t comma_at_ = LevelScanner::kNone;
  // Between the array's members: the last non-blank byte written, a comma
  // or the opening bracket (anything else is held).
  char array_last_nonblank_ = 0;
  size_t looked_to_ = 0;  // ... and how far the bytes after it were looked at
  bool trailing_comma_ = false;
  // The last inserted line is written but for its final comma, if it has
  // one (`comma_owed_`), and its line end.
  bool inserted_line_open_ = false;
  bool comma_owed_ = false;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_COPY_H_
