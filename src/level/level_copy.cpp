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

// Only blanks, as JSON counts them (the text is within one line).
bool OnlyBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlank);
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
  LevelReader reader(in, limits_.block_size);
  reader_ = &reader;
  if (path != nullptr) {
    // In runs, as the scanner would have handed them on.
    if (!path->headings.empty()) pass_.OnAngleList(std::move(path->headings));
    for (size_t k = 0; k < path->letters.chunk_count(); ++k) {
      std::span<const char> run = path->letters.chunk(k);
      pass_.OnLetterTiles(std::string_view(run.data(), run.size()));
    }
    *path = PathTiles();
    reader.scanner().SkipPathTiles();
    if (const std::vector<uint8_t>* floors = pass_.FloorsOfMembersNeeded()) {
      reader.scanner().ReportOnlyMembersOn(floors, /*speed_events_too=*/false);
      // The look found them: the blocks between are copied unread. The
      // midspin pass on the 9 MB letter level ran 69.3M instructions
      // walking every block of its copy, 49.7M going from member to member.
      const MemberIndex* members = pass_.MembersNeeded();
      if (members != nullptr && members->usable()) reader.scanner().FollowMembers(members);
    }
  }
  const LevelScanner& scanner = reader.scanner();
  for (;;) {
    // Whatever is written, scanned and not held is dropped; the writer
    // takes in the bytes it borrowed before the buffer changes.
    uint64_t keep = std::min({written_, reader.scanned(), scanner.held_from()});
    if (reader.end() - keep > limits_.longest_held) {
      // Either an event that never closes or, after the last one, blanks
      // that never end.
      throw LevelError(scanner.member_open() ? LevelProblem::kHeldTooLong : LevelProblem::kBlanksTooLong, "", 0);
    }
    out_.ReleaseBorrowed();
    if (!reader.Advance(keep, *this)) break;
    WriteUpTo(HoldPoint(reader.scanned()));
  }
  // Whatever is still held at the end of the input goes out as it is.
  WriteUpTo(reader.end());
  out_.ReleaseBorrowed();
  reader.scanner().Finish();
  reader_ = nullptr;
  return scanner.facts();
}

std::string_view LevelCopy::Bytes(uint64_t from, uint64_t to) const {
  return reader_->text().substr(static_cast<size_t>(from - reader_->base()), static_cast<size_t>(to - from));
}

uint64_t LevelCopy::HoldPoint(uint64_t scanned) {
  const LevelScanner& scanner = reader_->scanner();
  if (scanner.member_open()) return scanner.held_from();
  if (scanner.at_array_level()) return ArrayHoldPoint(scanned);
  return scanned;
}

uint64_t LevelCopy::ArrayHoldPoint(uint64_t end) {
  std::string_view text = reader_->text();
  const uint64_t base = reader_->base();
  // Bytes before looked_to_ are blanks this look saw before: a look back
  // over them at every block made blanks between members cost the square
  // of their length (40 MB of line feeds took 5 s).
  const uint64_t from = std::max(written_, looked_to_);
  looked_to_ = end;
  size_t last = LastNonBlank(text, static_cast<size_t>(from - base), static_cast<size_t>(end - base));
  if (last != std::string_view::npos) {
    array_last_nonblank_ = text[last];
  } else if (array_last_nonblank_ != ',' && array_last_nonblank_ != '[' && array_last_nonblank_ != 0) {
    return written_;  // held from that byte on, as below
  }
  // A comma may have to go right after it: it stays, for the look-back at
  // the closing bracket to find.
  if (last != std::string_view::npos && text[last] != ',' && text[last] != '[') return base + last;
  // The closing bracket may come on a line of its own, with lines inserted
  // in front of that line. (Nothing non-blank since the array began counts
  // as its opening bracket, written with what came before it.)
  size_t after = last == std::string_view::npos ? static_cast<size_t>(from - base) : last + 1;
  size_t lf = LastLineFeed(text, after, static_cast<size_t>(end - base));
  if (lf != std::string_view::npos) return base + lf + 1;
  return last == std::string_view::npos ? written_ : end;
}

void LevelCopy::WriteUpTo(uint64_t end) {
  if (end <= written_) return;
  size_t done = 0;
  // An insertion right at `end` belongs before it: the comma before lines
  // inserted in front of the bracket it follows.
  auto before_end = [end](const Edit& edit) { return edit.at < end || (edit.at == end && edit.length == 0); };
  for (; done < edits_.size() && before_end(edits_[done]); ++done) {
    const Edit& edit = edits_[done];
    out_.CopyInput(Bytes(written_, edit.at));
    out_.Write(edit.with, false);
    out_.SkipInput(Bytes(edit.at, edit.at + edit.length));
    written_ = edit.at + edit.length;
  }
  edits_.erase(edits_.begin(), edits_.begin() + static_cast<ptrdiff_t>(done));
  if (end > written_) out_.CopyInput(Bytes(written_, end));
  written_ = std::max(written_, end);
  written_to_line_end_ = reader_->text()[static_cast<size_t>(written_ - 1 - reader_->base())] == '\n';
}

void LevelCopy::OnMember(uint64_t open, uint64_t close, std::optional<int32_t> floor, uint64_t floor_start,
                         uint64_t floor_end) {
  // Within the reader's text by the scanner's word: no bounds to check.
  const std::string_view member_text(reader_->text().data() + (open - reader_->base()),
                                     static_cast<size_t>(close + 1 - open));
  ActionMember member{member_text, floor, floor ? static_cast<size_t>(floor_end - open) : 0,
                      reader_->scanner().member_floor_first()};
  std::optional<int32_t> raised = pass_.OnActionMember(member);
  if (!raised) return;
  const size_t width = static_cast<size_t>(floor_end - floor_start);
  std::string digits = PaddedFloor(*raised, width);
  if (digits.size() == width) {
    // Nearly every raised floor keeps its width: written over the old one
    // in the reader's buffer, it leaves the block one run for the writer to
    // hand on uncopied. Cutting the run at each edit made the writer copy
    // most of a CR LF level into its own buffer: on the benchmark's levels
    // (9 MB versions) the midspin pass ran 9% fewer instructions on letters
    // and 4% fewer on angles without that copy (callgrind), and on a 75 MB
    // letter level 4% less CPU time (task-clock, median of 25 paired
    // rounds at a load of 3).
    std::memcpy(reader_->data() + (floor_start - reader_->base()), digits.data(), digits.size());
    return;
  }
  edits_.push_back({floor_start, width, std::move(digits)});
}

LevelCopy::Splice LevelCopy::SpliceBefore(uint64_t bracket) const {
  std::string_view text = reader_->text();
  const uint64_t base = reader_->base();
  const size_t from = static_cast<size_t>(written_ - base), to = static_cast<size_t>(bracket - base);
  Splice splice;
  // Every byte from the array's last non-blank one is still here, unless
  // that byte is a comma or the opening bracket, which need no comma after
  // them (see ArrayHoldPoint, which noted which of them it was).
  size_t last = LastNonBlank(text, from, to);
  if (last != std::string_view::npos && text[last] != ',' && text[last] != '[') splice.comma_at = base + last + 1;
  // Lines go in front of the closing line when only blanks stand before the
  // bracket on it, else on a line of their own in front of the bracket.
  size_t lf = LastLineFeed(text, from, to);
  uint64_t line_start = lf != std::string_view::npos ? base + lf + 1
                        : written_to_line_end_       ? written_
                                                     : LevelScanner::kNone;
  bool own_line = line_start != LevelScanner::kNone && OnlyBlanks(Bytes(line_start, bracket));
  splice.at = own_line ? line_start : bracket;
  splice.line_end_first = !own_line;
  splice.trailing_comma = (last != std::string_view::npos ? text[last] : array_last_nonblank_) == ',';
  return splice;
}

void LevelCopy::OnActionsEnd(uint64_t bracket) {
  splice_ = SpliceBefore(bracket);
  pass_.OnActionsEnd(*this);
  // A strict reader refuses a comma before the closing bracket, so the last
  // inserted line keeps its comma only where the array already had one.
  if (open_line_owes_comma_) {
    out_.Write(*open_line_owes_comma_ && splice_.trailing_comma ? "," : "", true);
    open_line_owes_comma_.reset();
  }
}

void LevelCopy::WriteEventLine(std::string_view line) {
  char* at = OpenEventLine(line.size());
  std::memcpy(at, line.data(), line.size());
  FinishEventLine(at + line.size());
}

char* LevelCopy::StartEventLine() { return OpenEventLine(kLongestLine); }

char* LevelCopy::OpenEventLine(size_t most) {
  if (!splice_.opened) {
    // The array's last member gets the comma it lacks, now that something
    // follows it.
    if (splice_.comma_at != LevelScanner::kNone) edits_.push_back({splice_.comma_at, 0, ","});
    WriteUpTo(splice_.at);
    if (splice_.line_end_first) out_.Write("", true);
    splice_.opened = true;
  }
  // A line's final comma and line end wait for the next line: only the
  // last line's comma depends on the array. The line goes straight into
  // the writer's buffer behind them: the whole-path circle on the 9 MB
  // letter level wrote its lines in ~100 instructions fewer an event than
  // built apart and written in two pieces (callgrind).
  char* at = out_.Reserve(most + 3);
  if (open_line_owes_comma_) {
    if (*open_line_owes_comma_) *at++ = ',';
    *at++ = '\r';
    *at++ = '\n';
  }
  event_line_ = at;
  return at;
}

void LevelCopy::FinishEventLine(const char* end) {
  bool owes_comma = end != event_line_ && end[-1] == ',';
  if (owes_comma) --end;
  out_.Commit(end);
  open_line_owes_comma_ = owes_comma;
}

}  // namespace tiletune
