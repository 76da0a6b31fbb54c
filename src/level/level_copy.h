// The one pass over a level: read it line by line, let the scanner find its
// structure and the pass act on it, and write every line out with CR LF,
// unchanged except where the pass raises a floor number or inserts lines at
// the end of the actions array.
//
// Lines are written as they are read, straight from the reader's buffer,
// with two exceptions that hold lines back for a while: a member of the
// actions array that spans lines (its floor number may change once its
// closing brace is seen), and the array's last non-blank character when it
// is not a comma (a comma must follow it if anything is inserted after it).
// Both hold at most a member and the blank lines after it.
#ifndef TILETUNE_LEVEL_LEVEL_COPY_H_
#define TILETUNE_LEVEL_LEVEL_COPY_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "io/line_reader.h"
#include "io/line_writer.h"
#include "level/level_pass.h"
#include "level/level_scanner.h"

namespace tiletune {

class LevelCopy : private LevelScanner::Listener, private EventLineSink {
 public:
  LevelCopy(LevelPass& pass, LineWriter& out) : pass_(pass), out_(out) {}

  // Copies all of `in` to the writer given at construction, which it does
  // not flush. Throws RunError when reading or writing fails or the pass
  // stops the run, and LevelError when the path cannot be read.
  LevelFacts Run(ByteSource& in);

 private:
  struct Edit {
    size_t at;           // offset in the text being written
    size_t length;       // bytes it replaces
    std::string with;
  };

  void CopyLine(const Line& line);
  // Writes `line` as it was read, but for its line end, written as CR LF.
  void CopyUnchanged(const Line& line);
  // Writes the text from written_ up to `end`, with the edits before it.
  void WriteUpTo(size_t end);

  // LevelScanner::Listener
  void OnLetterTiles(std::string_view letters) override { pass_.OnLetterTiles(letters); }
  void OnAngleTiles(std::span<const double> headings) override { pass_.OnAngleTiles(headings); }
  void OnMember(size_t open, size_t close, std::optional<int32_t> floor, size_t floor_start,
                size_t floor_end) override;
  void OnActionsEnd(size_t bracket) override;
  // EventLineSink
  void WriteEventLine(std::string_view line) override;

  LevelPass& pass_;
  LineWriter& out_;
  LevelScanner scanner_;

  // The text being scanned: the current line, or held_ while lines are held.
  std::string_view text_;
  bool holding_ = false;
  std::string held_;           // held lines, each with its CR LF as written
  size_t line_start_ = 0;      // offset of the current line in text_
  size_t written_ = 0;         // offset in text_ up to which all is written
  std::vector<Edit> edits_;    // pending, in ascending order

  // At the end of the actions array, until the first inserted line.
  bool insertion_started_ = false;
  size_t insert_at_ = 0;
  bool break_before_insert_ = false;
  size_t comma_at_ = LevelScanner::kNone;
  // The last non-blank character of the lines scanned so far.
  char last_nonblank_ = 0;
  bool trailing_comma_ = false;
  std::string last_inserted_;  // an inserted line not yet written
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_COPY_H_
