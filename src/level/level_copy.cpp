#include "level/level_copy.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "level/json_text.h"
#include "level/level_error.h"

namespace tiletune {

namespace {

// `floor` in decimal, padded with zeros to `width` digits, so a raised
// floor keeps the width of the number it replaces (05 becomes 06).
std::string PaddedFloor(int64_t floor, size_t width) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, floor).ptr;
  auto size = static_cast<size_t>(end - digits);
  std::string text;
  if (width > size) text.assign(width - size, '0');
  text.append(digits, size);
  return text;
}

bool OnlyBlanks(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The last LF of text[from, end), or npos.
size_t LastLineFeed(std::string_view text, size_t from, size_t end) {
  size_t lf = text.substr(from, end - from).rfind('\n');
  return lf == std::string_view::npos ? lf : from + lf;
}

// The last non-blank byte of text[from, end), or npos.
size_t LastNonBlank(std::string_view text, size_t from, size_t end) {
  while (end > from) {
    if (!IsBlank(text[--end])) return end;
  }
  return std::string_view::npos;
}

}  // namespace

LevelFacts LevelCopy::Run(ByteSource& in, PathTiles* path) {
  if (path != nullptr) {
    // In runs, as the scanner would have handed them on.
    if (!path->headings.empty()) pass_.OnAngleList(std::move(path->headings));
    for (size_t k = 0; k < path->letters.chunk_count(); ++k) {
      std::span<const char> run = path->letters.chunk(k);
      pass_.OnLetterTiles(std::string_view(run.data(), run.size()));
    }
    *path = PathTiles();
    scanner_.SkipPathTiles();
  }
  BlockReader reader(in, limits_.block_size);
  size_t scanned = 0;  // where the scanner goes on
  for (;;) {
    // Whatever is written, scanned and not held is dropped; the writer
    // takes in the bytes it borrowed before the buffer changes.
    size_t keep = std::min({written_, scanned, scanner_.held_from()});
    if (text_.size() - keep > limits_.longest_held) {
      // Either an event that never closes or, after the last one, blanks
      // that never end.
      throw LevelError(scanner_.member_open() ? LevelProblem::kHeldTooLong : LevelProblem::kBlanksTooLong, "", 0);
    }
    out_.ReleaseBorrowed();
    bool more = reader.Refill(keep) > 0;
    Drop(keep);
    scanned -= keep;
    text_ = reader.text();
    bytes_ = reader.data();
    scanned = scanner_.done() ? text_.size() : scanner_.Scan(text_, scanned, !more, *this);
    if (!more) break;
    WriteUpTo(HoldPoint(scanned));
  }
  // Whatever is still held at the end of the input goes out as it is.
  WriteUpTo(text_.size());
  out_.ReleaseBorrowed();
  scanner_.Finish();
  return scanner_.facts();
}

size_t LevelCopy::HoldPoint(size_t scanned) {
  if (scanner_.member_open()) return scanner_.held_from();
  if (scanner_.at_array_level()) return ArrayHoldPoint(scanned);
  return scanned;
}

size_t LevelCopy::ArrayHoldPoint(size_t end) {
  // Bytes before looked_to_ are blanks this look saw before: a look back
  // over them at every block made blanks between members cost the square
  // of their length (40 MB of line feeds took 5 s).
  size_t from = std::max(written_, looked_to_);
  looked_to_ = end;
  size_t last = LastNonBlank(text_, from, end);
  if (last != std::string_view::npos) {
    array_last_nonblank_ = text_[last];
  } else if (array_last_nonblank_ != ',' && array_last_nonblank_ != '[' && array_last_nonblank_ != 0) {
    return written_;  // held from that byte on, as below
  }
  // A comma may have to go right after it: it stays, for the look-back at
  // the closing bracket to find.
  if (last != std::string_view::npos && text_[last] != ',' && text_[last] != '[') return last;
  // The closing bracket may come on a line of its own, with lines inserted
  // in front of that line. (Nothing non-blank since the array began counts
  // as its opening bracket, written with what came before it.)
  size_t after = last == std::string_view::npos ? from : last + 1;
  size_t lf = LastLineFeed(text_, after, end);
  if (lf != std::string_view::npos) return lf + 1;
  return last == std::string_view::npos ? written_ : end;
}

void LevelCopy::WriteUpTo(size_t end) {
  if (end <= written_) return;
  size_t done = 0;
  // An insertion right at `end` belongs before it: the comma before lines
  // inserted in front of the bracket it follows.
  auto before_end = [end](const Edit& edit) { return edit.at < end || (edit.at == end && edit.length == 0); };
  for (; done < edits_.size() && before_end(edits_[done]); ++done) {
    const Edit& edit = edits_[done];
    out_.CopyInput(text_.substr(written_, edit.at - written_));
    out_.Write(edit.with, false);
    out_.SkipInput(text_.substr(edit.at, edit.length));
    written_ = edit.at + edit.length;
  }
  edits_.erase(edits_.begin(), edits_.begin() + static_cast<ptrdiff_t>(done));
  if (end > written_) out_.CopyInput(text_.substr(written_, end - written_));
  written_ = std::max(written_, end);
  written_to_line_end_ = text_[written_ - 1] == '\n';
}

void LevelCopy::Drop(size_t count) {
  if (count == 0) return;
  written_ -= count;
  looked_to_ -= std::min(looked_to_, count);
  for (Edit& edit : edits_) edit.at -= count;
  scanner_.Drop(count);
}

void LevelCopy::OnMember(size_t open, size_t close, std::optional<int32_t> floor, size_t floor_start,
                         size_t floor_end) {
  ActionMember member{text_.substr(open, close - open + 1), floor, floor ? floor_end - open : 0,
                      scanner_.member_floor_first()};
  std::optional<int32_t> raised = pass_.OnActionMember(member);
  if (!raised) return;
  std::string digits = PaddedFloor(*raised, floor_end - floor_start);
  if (digits.size() == floor_end - floor_start) {
    // Nearly every raised floor keeps its width: written over the old one
    // in the reader's buffer, it leaves the block one run for the writer to
    // hand on uncopied. Cutting the run at each edit made the writer copy
    // most of a CR LF level into its own buffer: on the benchmark's levels
    // (9 MB versions) the midspin pass ran 9% fewer instructions on letters
    // and 4% fewer on angles without that copy (callgrind), and on a 75 MB
    // letter level 4% less CPU time (task-clock, median of 25 paired
    // rounds at a load of 3).
    std::memcpy(bytes_ + floor_start, digits.data(), digits.size());
    return;
  }
  edits_.push_back({floor_start, floor_end - floor_start, std::move(digits)});
}

void LevelCopy::OnActionsEnd(size_t bracket) {
  // Every byte from the array's last non-blank one is still here, unless
  // that byte is a comma or the opening bracket, which need no comma after
  // them (see ArrayHoldPoint, which noted which of them it was).
  size_t last = LastNonBlank(text_, written_, bracket);
  comma_at_ = last != std::string_view::npos && text_[last] != ',' && text_[last] != '[' ? last + 1
                                                                                          : LevelScanner::kNone;
  // Lines go in front of the closing line when only blanks stand before the
  // bracket on it, else on a line of their own in front of the bracket.
  size_t lf = LastLineFeed(text_, written_, bracket);
  size_t line_start = lf != std::string_view::npos ? lf + 1
                      : written_to_line_end_       ? written_
                                                   : LevelScanner::kNone;
  bool own_line = line_start != LevelScanner::kNone && OnlyBlanks(text_.substr(line_start, bracket - line_start));
  insert_at_ = own_line ? line_start : bracket;
  break_before_insert_ = !own_line;
  trailing_comma_ = (last != std::string_view::npos ? text_[last] : array_last_nonblank_) == ',';
  insertion_started_ = false;
  pass_.OnActionsEnd(*this);
  // A strict reader refuses a comma before the closing bracket, so the last
  // inserted line keeps its comma only where the array already had one.
  if (inserted_line_open_) {
    out_.Write(comma_owed_ && trailing_comma_ ? "," : "", true);
    inserted_line_open_ = false;
  }
}

void LevelCopy::WriteEventLine(std::string_view line) {
  if (!insertion_started_) {
    // The array's last member gets the comma it lacks, now that something
    // follows it.
    if (comma_at_ != LevelScanner::kNone) edits_.push_back({comma_at_, 0, ","});
    WriteUpTo(insert_at_);
    if (break_before_insert_) out_.Write("", true);
    insertion_started_ = true;
  }
  // A line's final comma and line end wait for the next line: only the
  // last line's comma depends on the array. The rest goes out at once, as
  // a copy of each line cost the speed pass a memory copy per event.
  if (inserted_line_open_) out_.Write(comma_owed_ ? "," : "", true);
  comma_owed_ = !line.empty() && line.back() == ',';
  if (comma_owed_) line.remove_suffix(1);
  out_.Write(line, false);
  inserted_line_open_ = true;
}

}  // namespace tiletune
