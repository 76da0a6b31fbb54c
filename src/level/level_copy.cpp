#include "level/level_copy.h"

#include <charconv>

namespace tiletune {

namespace {

// Unchanged lines are written straight from the reader's buffer; the writer
// must take them in before the reader refills that buffer.
class ReleaseBeforeRefill : public LineReader::ReuseListener {
 public:
  explicit ReleaseBeforeRefill(LineWriter& out) : out_(out) {}
  void BeforeReuse() override { out_.ReleaseBorrowed(); }

 private:
  LineWriter& out_;
};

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

// Where a comma must go before lines inserted at `end`: just past the last
// non-blank character before it, unless that is a comma or the array's
// opening bracket (nothing else in an array can end in "["). kNone also
// when only blanks stand before `end` in `text`: then the last non-blank
// character is on a line already written, which ended with a comma or the
// opening bracket, or it would have been held.
size_t CommaPoint(std::string_view text, size_t end) {
  size_t last = text.find_last_not_of(" \t\r\n", end == 0 ? std::string_view::npos : end - 1);
  if (end == 0 || last == std::string_view::npos) return LevelScanner::kNone;
  return text[last] == ',' || text[last] == '[' ? LevelScanner::kNone : last + 1;
}

}  // namespace

LevelFacts LevelCopy::Run(ByteSource& in) {
  ReleaseBeforeRefill release(out_);
  LineReader reader(in, LineReader::kDefaultBlockSize, &release);
  Line line;
  while (reader.Next(&line)) {
    if (scanner_.done() && !holding_) {
      CopyUnchanged(line);
    } else {
      CopyLine(line);
    }
  }
  // A member or blank lines held at the end of the input go out as they are.
  if (holding_) WriteUpTo(held_.size());
  out_.ReleaseBorrowed();
  scanner_.Finish();
  return scanner_.facts();
}

void LevelCopy::CopyLine(const Line& line) {
  if (holding_) {
    line_start_ = held_.size();
    held_.append(line.text);
    text_ = held_;
  } else {
    line_start_ = 0;
    written_ = 0;
    text_ = line.text;
  }
  scanner_.ScanLine(text_, line_start_, *this);
  size_t last = text_.find_last_not_of(" \t\r\n");
  if (last != std::string_view::npos && last >= line_start_) last_nonblank_ = text_[last];

  bool hold = scanner_.member_open() ||
              (scanner_.in_actions() && CommaPoint(text_, text_.size()) != LevelScanner::kNone);
  if (hold) {
    if (!holding_) {
      held_.assign(line.text);  // at offset 0, so every offset stays valid
      holding_ = true;
    }
    if (line.has_line_end) held_.append("\r\n");
    text_ = held_;
    return;
  }
  if (holding_) {
    if (line.has_line_end) held_.append("\r\n");
    text_ = held_;
    WriteUpTo(held_.size());
    held_.clear();
    holding_ = false;
    return;
  }
  if (written_ == 0 && edits_.empty()) {
    CopyUnchanged(line);
  } else {
    WriteUpTo(text_.size());
    if (line.has_line_end) out_.Write("", true);
  }
}

void LevelCopy::CopyUnchanged(const Line& line) {
  if (line.EndsAsWritten()) {
    out_.WriteBorrowed(line.raw);
  } else {
    out_.Write(line.text, line.has_line_end);
  }
}

void LevelCopy::WriteUpTo(size_t end) {
  size_t done = 0;
  // An insertion right at `end` belongs before it: the comma before lines
  // inserted in front of the bracket it follows.
  auto before_end = [end](const Edit& edit) { return edit.at < end || (edit.at == end && edit.length == 0); };
  for (; done < edits_.size() && before_end(edits_[done]); ++done) {
    const Edit& edit = edits_[done];
    out_.Write(text_.substr(written_, edit.at - written_), false);
    out_.Write(edit.with, false);
    written_ = edit.at + edit.length;
  }
  edits_.erase(edits_.begin(), edits_.begin() + static_cast<ptrdiff_t>(done));
  if (end > written_) out_.Write(text_.substr(written_, end - written_), false);
  written_ = std::max(written_, end);
}

void LevelCopy::OnMember(size_t open, size_t close, std::optional<int32_t> floor, size_t floor_start,
                         size_t floor_end) {
  ActionMember member{text_.substr(open, close - open + 1), floor, floor ? floor_end - open : 0};
  std::optional<int32_t> raised = pass_.OnActionMember(member);
  if (!raised) return;
  edits_.push_back({floor_start, floor_end - floor_start, PaddedFloor(*raised, floor_end - floor_start)});
}

void LevelCopy::OnActionsEnd(size_t bracket) {
  // Lines go in front of the closing line when only blanks stand before the
  // bracket on it, else on a line of their own in front of the bracket.
  bool own_line = OnlyBlanks(text_.substr(line_start_, bracket - line_start_));
  insert_at_ = own_line ? line_start_ : bracket;
  break_before_insert_ = !own_line;
  comma_at_ = CommaPoint(text_, bracket);
  size_t last = bracket == 0 ? std::string_view::npos : text_.find_last_not_of(" \t\r\n", bracket - 1);
  trailing_comma_ = (last == std::string_view::npos ? last_nonblank_ : text_[last]) == ',';
  insertion_started_ = false;
  pass_.OnActionsEnd(*this);
  // A strict reader refuses a comma before the closing bracket, so the last
  // inserted line keeps its comma only where the array already had one.
  if (!last_inserted_.empty()) {
    std::string_view line = last_inserted_;
    if (!trailing_comma_ && line.back() == ',') line.remove_suffix(1);
    out_.WriteLine(line);
    last_inserted_.clear();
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
  // Held back until the next one: only the last line's comma depends on the
  // array.
  if (!last_inserted_.empty()) out_.WriteLine(last_inserted_);
  last_inserted_.assign(line);
}

}  // namespace tiletune
