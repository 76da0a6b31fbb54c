#include "level/level_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/int32_text.h"
#include "level/angle_list.h"
#include "level/json_text.h"
#include "level/level_pass.h"
#include "platform/number_text.h"
#include "simd/block_marks.h"

namespace tiletune {

namespace {

// A value that is not what a path key needs, as far as a message shows it:
// up to its line's end, a CR right before the LF being part of that.
std::string_view ShownValue(std::string_view text, size_t pos) {
  size_t end = text.find_first_of(",}\n", pos);
  std::string_view value = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  if (end != std::string_view::npos && text[end] == '\n' && !value.empty() && value.back() == '\r') {
    value.remove_suffix(1);
  }
  return value;
}

// Enough of a value is at hand to show it: its end, or more than a message
// shows of it.
bool ValueShowable(std::string_view text, size_t pos) {
  return text.find_first_of(",}\n", pos) != std::string_view::npos || text.size() - pos > LevelError::kLongestShownToken;
}

// The bytes the structure reading stops at, by a look in a table: the run
// between two members is passed over byte by byte.
constexpr auto kStructural = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'"', '{', '}', '[', ']'}) table[c] = true;
  return table;
}();

bool IsStructural(char c) { return kStructural[static_cast<unsigned char>(c)]; }

}  // namespace

size_t LevelScanner::Scan(std::string_view text, uint64_t base, size_t pos, bool last, Listener& listener) {
  base_ = base;
  lines_.StartText(base);
  last_ = last;
  suspended_ = false;
  classified_at_ = SIZE_MAX;  // a new text
  if (in_string_ && pos < text.size()) pos = ScanString(text, pos, listener);
  while (pos < text.size() && !suspended_) {
    switch (state_) {
      case State::kBeforeObject:
        pos = ScanBeforeObject(text, pos);
        break;
      case State::kStructure:
        pos = ScanStructure(text, pos, listener);
        break;
      case State::kColon:
        pos = ScanColon(text, pos);
        break;
      case State::kValue:
        pos = ScanValue(text, pos, listener);
        break;
      case State::kAngles:
        pos = ScanAngles(text, pos, listener);
        break;
      case State::kDone:
        pos = text.size();
        break;
    }
  }
  if (CountingLines()) lines_.CountUpTo(text, pos);
  if (!text.empty()) open_line_ = text.back() != '\n';
  return pos;
}

void LevelScanner::Finish() {
  // The file's last line, as a message counts lines.
  int64_t line = lines_.line_feeds() + (open_line_ ? 1 : 0);
  // No object at all: the first thing a level has is missing.
  if (state_ == State::kBeforeObject) Fail(before_object_ == 0 ? LevelProblem::kEmptyFile : LevelProblem::kNoObject, "", 1);
  if (in_string_ && string_role_ == StringRole::kPath) Fail(LevelProblem::kPathUnterminated, "", line);
  if (state_ == State::kAngles) Fail(LevelProblem::kAnglesUnterminated, "", line);
  if (state_ == State::kValue && pending_key_ == Key::kPathData) Fail(LevelProblem::kPathUnterminated, "", line);
  if (state_ == State::kValue && pending_key_ == Key::kAngleData) Fail(LevelProblem::kAnglesUnterminated, "", line);
}

size_t LevelScanner::Suspend(size_t pos, Key key) {
  state_ = State::kValue;
  pending_key_ = key;
  suspended_ = true;
  return pos;
}

size_t LevelScanner::ClosingQuote(std::string_view text, size_t pos) {
  // A backslash escapes the byte after it, which may be the first of the
  // next text. Strings are short: a byte loop beats a library call.
  const char* data = text.data();
  const size_t size = text.size();
  if (escape_open_) {
    escape_open_ = false;
    ++pos;
  }
  for (;;) {
    while (pos < size && data[pos] != '"' && data[pos] != '\\') ++pos;
    if (pos >= size) {
      escape_open_ = pos > size;
      return std::string_view::npos;
    }
    if (data[pos] == '"') return pos;
    pos += 2;
  }
}

size_t LevelScanner::ScanBeforeObject(std::string_view text, size_t pos) {
  // A level begins with its object, after at most a byte-order mark and
  // blanks (or a little else). Without this bound a file with no "{", or
  // an endless one such as /dev/zero, would be read to its end; and a
  // level does not start with NUL bytes.
  size_t room = kLongestBeforeObject - before_object_;
  size_t end = std::min(text.size(), pos + room);
  size_t at = pos;
  while (at < end && text[at] != '{' && text[at] != '\0') ++at;
  before_object_ += at - pos;
  if (at < end && text[at] == '{') {
    depth_ = 1;
    state_ = State::kStructure;
    return at + 1;
  }
  if (at < end || before_object_ == kLongestBeforeObject) Fail(LevelProblem::kNoObject, "", 1);
  return at;
}

size_t LevelScanner::ScanStructure(std::string_view text, size_t pos, Listener& listener) {
  const char* data = text.data();
  const size_t size = text.size();
  while (pos < size) {
    while (pos < size && !IsStructural(data[pos])) ++pos;
    if (pos == size) break;
    switch (data[pos]) {
      case '"':
        if (member_open_ != kNone && member_floor_key_seen_ && depth_ >= actions_depth_ + 1) {
          pos = SkipMemberRest(text, pos);
          break;
        }
        if (depth_ == 1 || (member_open_ != kNone && !member_floor_key_seen_ && depth_ == actions_depth_ + 1) ||
            (settings_depth_ != 0 && depth_ == settings_depth_ && !bpm_key_seen_)) {
          // A string that may be a key that matters.
          string_role_ = StringRole::kKey;
          key_size_ = 0;
          in_string_ = true;
          pos = ScanString(text, pos + 1, listener);
          if (state_ != State::kStructure) return pos;
        } else {
          pos = SkipString(text, pos + 1);
        }
        break;
      case '{':
      case '[':
        ++pos;
        if (Open(text, pos - 1)) {
          pos = ReadLeadingFloor(text, pos);
          if (suspended_) return pos;
        }
        break;
      default:  // '}' or ']'
        Close(pos, listener);
        ++pos;
        if (state_ == State::kDone) return pos;
        break;
    }
  }
  return pos;
}

namespace {

// SkipMemberRest's walk over the blocks, for one choice of kernels: its
// state comes in and goes out through `walk`.
struct MemberWalk {
  int64_t depth;
  int64_t member_depth;
  size_t classified_at;  // the block `classified` holds, by offset
  ByteClasses classified;  // ... only the classes the walk reads
  StringCarry carry;
  bool escape_open;  // the text ended in a string, right after a backslash
};

// Inline into each form's own function, where the kernels are inlined in
// turn and the classes the walk does not read cost nothing.
template <ByteClasses (*Classify)(const char*), uint64_t (*PrefixXor)(uint64_t)>
[[gnu::always_inline]] inline size_t WalkMember(const char* data, size_t size, size_t end, MemberWalk& walk) {
  // Bytes before `end` are done; every block is read as masks, and only
  // a block with a backslash outside a string (no escape there, where the
  // masks would take it for one) goes byte by byte.
  while (end < size) {
    const size_t block_start = end & ~(kMarkBlockSize - 1);
    const size_t length = std::min(kMarkBlockSize, size - block_start);
    if (block_start != walk.classified_at) {
      ByteClasses all;
      if (length == kMarkBlockSize) {
        all = Classify(data + block_start);
      } else {
        // The text's last bytes, padded with NULs, which flag nothing. (A
        // load of the block that ends with them, shifted, measured the same.)
        char tail[kMarkBlockSize] = {};
        std::memcpy(tail, data + block_start, length);
        all = Classify(tail);
      }
      walk.classified.quotes = all.quotes;
      walk.classified.backslashes = all.backslashes;
      walk.classified.opens = all.opens;
      walk.classified.closes = all.closes;
      walk.classified_at = block_start;
    }
    const ByteClasses& classes = walk.classified;
    // Only the bytes from `end` on are still to be read.
    const uint64_t ahead = ~uint64_t{0} << (end - block_start);
    const StringCarry at_start = walk.carry;
    const StringMarks strings = MarkStrings<PrefixXor>(classes, ahead, walk.carry);
    if ((classes.backslashes & ahead & ~strings.in_string) != 0) {
      bool in_string = at_start.in_string;
      if (at_start.escaped) ++end;
      const size_t to = block_start + length;
      for (; end < to; ++end) {
        char c = data[end];
        if (in_string) {
          if (c == '\\') {
            ++end;  // the escaped byte, which may be past `to`
          } else if (c == '"') {
            in_string = false;
          }
        } else if (c == '"') {
          in_string = true;
        } else if (c == '{' || c == '[') {
          ++walk.depth;
        } else if (c == '}' || c == ']') {
          if (walk.depth == walk.member_depth) return end;
          --walk.depth;
        }
      }
      walk.carry = StringCarry{in_string, end > to};
      walk.escape_open = end > size;
      end = to;
      continue;
    }
    // The last text's block: is the byte after it escaped?
    walk.escape_open = length == kMarkBlockSize ? walk.carry.escaped : ((strings.escaped >> length) & 1) != 0;
    const uint64_t outside = ahead & ~strings.in_string;
    const uint64_t opens = classes.opens & outside;
    uint64_t brackets = (classes.opens | classes.closes) & outside;
    end = block_start + length;
    // Few brackets stand outside strings: take them in order.
    for (; brackets != 0; brackets &= brackets - 1) {
      int bit = std::countr_zero(brackets);
      if ((opens >> bit) & 1) {
        ++walk.depth;
      } else {
        if (walk.depth == walk.member_depth) return block_start + static_cast<size_t>(bit);
        --walk.depth;
      }
    }
  }
  return size;
}

size_t WalkMemberPortable(const char* data, size_t size, size_t end, MemberWalk& walk) {
  return WalkMember<ClassifyBytes, PrefixXorPortable>(data, size, end, walk);
}

#if defined(TILETUNE_BLOCK_MARKS_AVX2)
// The same walk compiled for AVX2 and PCLMUL, its kernels inline: on the
// 9 MB letter level the midspin pass ran 79.8M instructions with it against
// 86.5M with the SSE2 form of the same walk (callgrind). In either form a
// block with a backslash inside a string no longer goes byte by byte.
__attribute__((target("avx2,pclmul"))) size_t WalkMemberAvx2(const char* data, size_t size, size_t end,
                                                                MemberWalk& walk) {
  return WalkMember<ClassifyBytesAvx2, PrefixXorClmul>(data, size, end, walk);
}
#endif

}  // namespace

size_t LevelScanner::SkipMemberRest(std::string_view text, size_t pos) {
  // Once a member's floor is known nothing in it matters but where it
  // ends: brackets outside strings, found 64 bytes at a time with no branch
  // per quote (see simd/block_marks.h). On the benchmark's letter level
  // (190 MB) the midspin pass took 0.27 s with masks against 0.30 s with
  // eight-byte words, its user time 0.11 s against 0.15 s (paired medians
  // of 15 runs); a byte loop took 0.49 s where the words took 0.37 s.
  //
  // Blocks start at multiples of 64 in the text, and the block a member
  // ends in is kept: the next member starts in it, so no byte is
  // classified twice.
  MemberWalk walk{depth_, actions_depth_ + 1, classified_at_, classified_, StringCarry{}, false};
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  size_t end = avx2_ ? WalkMemberAvx2(text.data(), text.size(), pos, walk)
                     : WalkMemberPortable(text.data(), text.size(), pos, walk);
#else
  size_t end = WalkMemberPortable(text.data(), text.size(), pos, walk);
#endif
  depth_ = walk.depth;
  classified_at_ = walk.classified_at;
  classified_ = walk.classified;
  if (end == text.size() && walk.carry.in_string) {
    in_string_ = true;
    string_role_ = StringRole::kPlain;
    escape_open_ = walk.escape_open;
  }
  return end;
}

size_t LevelScanner::SkipString(std::string_view text, size_t pos) {
  size_t quote = ClosingQuote(text, pos);
  if (quote != std::string_view::npos) return quote + 1;
  in_string_ = true;
  string_role_ = StringRole::kPlain;
  return text.size();
}

size_t LevelScanner::ScanString(std::string_view text, size_t pos, Listener& listener) {
  size_t quote = ClosingQuote(text, pos);
  if (quote == std::string_view::npos) {
    switch (string_role_) {
      case StringRole::kPath: {
        // A CR at the end may be the first half of a line end: read it
        // again with the byte after it.
        size_t end = text.size();
        if (!last_ && text.back() == '\r' && !escape_open_) {
          --end;
          suspended_ = true;
        }
        if (!path_tiles_known_) AddLetters(text.substr(pos, end - pos), listener);
        return end;
      }
      case StringRole::kKey:
        AddKeyText(text.substr(pos));
        break;
      case StringRole::kPlain:
        break;
    }
    return text.size();
  }
  in_string_ = false;
  switch (string_role_) {
    case StringRole::kPath:
      if (!path_tiles_known_) AddLetters(text.substr(pos, quote - pos), listener);
      facts_.path_found = true;
      break;
    case StringRole::kKey:
      AddKeyText(text.substr(pos, quote - pos));
      pending_key_ = KeyOf(std::string_view(key_, key_size_));
      state_ = State::kColon;
      break;
    case StringRole::kPlain:
      break;
  }
  return quote + 1;
}

void LevelScanner::AddKeyText(std::string_view text) {
  size_t room = sizeof key_ - key_size_;
  size_t n = std::min(room, text.size());
  std::memcpy(key_ + key_size_, text.data(), n);
  key_size_ += n;
}

void LevelScanner::AddLetters(std::string_view letters, Listener& listener) {
  // A line's reading saw each line end inside the string as one LF, so a
  // path written over lines keeps the tiles it always had.
  size_t start = 0;
  for (;;) {
    size_t lf = letters.find('\n', start);
    if (lf == std::string_view::npos) {
      if (start < letters.size()) listener.OnLetterTiles(letters.substr(start));
      return;
    }
    size_t end = lf > start && letters[lf - 1] == '\r' ? lf - 1 : lf;
    if (end > start) listener.OnLetterTiles(letters.substr(start, end - start));
    listener.OnLetterTiles("\n");
    start = lf + 1;
  }
}

size_t LevelScanner::ScanColon(std::string_view text, size_t pos) {
  pos = SkipBlanks(text, pos);
  if (pos == text.size()) return pos;
  if (text[pos] != ':') {
    state_ = State::kStructure;  // not a key after all: read this character again
    return pos;
  }
  state_ = State::kStructure;
  switch (pending_key_) {
    case Key::kPathData:
    case Key::kAngleData:
      if (path_key_seen_) break;
      if (facts_.actions_found && !path_only_) {
        // Too late: the passes have done their work at the end of the actions.
        path_key_seen_ = true;
        facts_.path_after_actions = true;
        break;
      }
      state_ = State::kValue;
      break;
    case Key::kActions:
      if (!actions_key_seen_) state_ = State::kValue;
      break;
    case Key::kFloor:
      if (!member_floor_key_seen_) {
        member_floor_key_seen_ = true;
        state_ = State::kValue;
      }
      break;
    case Key::kSettings:
      if (!settings_key_seen_) state_ = State::kValue;
      break;
    case Key::kBpm:
      if (!bpm_key_seen_) {
        bpm_key_seen_ = true;
        state_ = State::kValue;
      }
      break;
    case Key::kOther:
      break;
  }
  return pos + 1;
}

size_t LevelScanner::ScanValue(std::string_view text, size_t pos, Listener& listener) {
  pos = SkipBlanks(text, pos);
  if (pos == text.size()) return pos;
  char c = text[pos];
  state_ = State::kStructure;
  switch (pending_key_) {
    case Key::kPathData:
      if (c != '"') {
        if (!last_ && !ValueShowable(text, pos)) return Suspend(pos, pending_key_);
        Fail(LevelProblem::kPathNotString, ShownValue(text, pos), lines_.LineAt(text, pos));
      }
      path_key_seen_ = true;
      string_role_ = StringRole::kPath;
      in_string_ = true;
      return ScanString(text, pos + 1, listener);
    case Key::kAngleData:
      if (c != '[') {
        if (!last_ && !ValueShowable(text, pos)) return Suspend(pos, pending_key_);
        Fail(LevelProblem::kAnglesNotList, ShownValue(text, pos), lines_.LineAt(text, pos));
      }
      path_key_seen_ = true;
      state_ = State::kAngles;
      return pos + 1;
    case Key::kActions:
      actions_key_seen_ = true;
      if (c != '[') return pos;  // no actions array; read the value as any other
      ++depth_;
      actions_depth_ = depth_;
      facts_.actions_found = true;
      return pos + 1;
    case Key::kFloor:
      return ScanFloorValue(text, pos);
    case Key::kSettings:
      settings_key_seen_ = true;
      if (c != '{') return pos;  // no settings object; read the value as any other
      ++depth_;
      settings_depth_ = depth_;
      return pos + 1;
    case Key::kBpm:
      return ScanBpmValue(text, pos, listener);
    case Key::kOther:
      break;
  }
  return pos;
}

size_t LevelScanner::ScanBpmValue(std::string_view text, size_t pos, Listener& listener) {
  size_t end = TokenEnd(text, pos);
  // Read again from its start with every block, as a floor is: bounded.
  if (end - pos > kLongestNumber) Fail(LevelProblem::kNumberTooLong, text.substr(pos, end - pos), 0);
  if (end == text.size() && !last_) return Suspend(pos, Key::kBpm);  // more of it may follow
  std::string_view token = text.substr(pos, end - pos);
  if (IsJsonNumber(token)) {
    if (std::optional<double> bpm = ParseDouble(token)) listener.OnSettingsBpm(*bpm);
  }
  return end;
}

size_t LevelScanner::ScanFloorValue(std::string_view text, size_t pos) {
  // The usual floor, up to nine digits, is read as its token is found; any
  // other token is found first and read after. Reading it in one go took
  // the midspin pass on a letter level 5% fewer instructions (callgrind).
  size_t end = pos;
  int32_t digits = 0;
  while (end < text.size() && end - pos < 9 && text[end] >= '0' && text[end] <= '9') {
    digits = digits * 10 + (text[end] - '0');
    ++end;
  }
  if (end > pos && (end == text.size() || EndsToken(text[end]))) {
    if (end == text.size() && !last_) return Suspend(pos, Key::kFloor);  // more digits may follow
    member_floor_ = digits;
  } else {
    end = TokenEnd(text, pos);
    // Read again from its start with every block: bounded, so that costs
    // nothing.
    if (end - pos > kLongestNumber) Fail(LevelProblem::kNumberTooLong, text.substr(pos, end - pos), 0);
    if (end == text.size() && !last_) return Suspend(pos, Key::kFloor);
    if (end == pos) return pos;  // a string, an object...: no floor
    member_floor_ = ParseInt32(text.substr(pos, end - pos), /*plus_allowed=*/false);
  }
  floor_start_ = base_ + pos;
  floor_end_ = base_ + end;
  return end;
}

size_t LevelScanner::ScanAngles(std::string_view text, size_t pos, Listener& listener) {
  if (path_tiles_known_) {
    // Numbers, commas and blanks up to the closing bracket, as the reading
    // of the same bytes before found them.
    size_t bracket = text.find(']', pos);
    if (bracket == std::string_view::npos) return text.size();
    facts_.path_found = true;
    state_ = State::kStructure;
    return bracket + 1;
  }
  pos = angles_.Read(text, pos, last_, lines_, listener);
  if (angles_.ended()) {
    facts_.path_found = true;
    state_ = State::kStructure;
  }
  return pos;
}

bool LevelScanner::Open(std::string_view text, size_t pos) {
  ++depth_;
  if (actions_depth_ == 0) return false;
  if (depth_ == actions_depth_ + 1 && text[pos] == '{') {
    member_open_ = base_ + pos;
    // The look for the path alone passes over the whole member as it
    // passes over the rest of one whose floor is read.
    member_floor_key_seen_ = path_only_;
    member_floor_first_ = false;
    member_floor_.reset();
    return !path_only_;
  }
  return false;
}

size_t LevelScanner::ReadLeadingFloor(std::string_view text, size_t pos) {
  // Nearly every member starts with its floor on its first line, as in
  // { "floor": 12, ...: read that here at once. Anything else is read the
  // general way from `pos`, which reads this alike. On the benchmark's
  // letter level the midspin pass took 0.13 s of user time with this
  // against 0.16 s without (paired medians of 15 runs).
  constexpr std::string_view kKey = "\"floor\"";
  // Most often with one space on each side, compared in one go: the speed
  // pass without circles on the 9 MB letter level ran 74.2M instructions
  // with this against 76.2M without (callgrind).
  constexpr std::string_view kUsual = " \"floor\": ";
  size_t at;
  if (text.size() - pos > kUsual.size() && std::memcmp(text.data() + pos, kUsual.data(), kUsual.size()) == 0) {
    at = SkipBlanks(text, pos + kUsual.size());
  } else {
    at = SkipBlanks(text, pos);
    if (text.substr(at, kKey.size()) != kKey) return pos;
    at = SkipBlanks(text, at + kKey.size());
    if (at == text.size() || text[at] != ':') return pos;
    at = SkipBlanks(text, at + 1);
  }
  if (at == text.size()) return pos;
  member_floor_key_seen_ = true;
  member_floor_first_ = true;
  return ScanFloorValue(text, at);
}

void LevelScanner::Close(size_t pos, Listener& listener) {
  --depth_;
  if (actions_depth_ != 0) {
    if (depth_ < actions_depth_) {
      actions_depth_ = 0;
      facts_.actions_closed = true;
      listener.OnActionsEnd(base_ + pos);
      // The rest is still read, up to the object's closing brace: a file
      // that ends before it was cut short.
    } else {
      if (depth_ == actions_depth_ && member_open_ != kNone) {
        if (!path_only_) listener.OnMember(member_open_, base_ + pos, member_floor_, floor_start_, floor_end_);
        member_open_ = kNone;
      }
    }
  }
  if (settings_depth_ != 0 && depth_ < settings_depth_) settings_depth_ = 0;
  if (depth_ == 0) {
    facts_.object_closed = true;
    state_ = State::kDone;
  }
}

LevelScanner::Key LevelScanner::KeyOf(std::string_view name) const {
  if (depth_ == 1) {
    if (name == "pathData") return Key::kPathData;
    if (name == "angleData") return Key::kAngleData;
    if (path_only_ && facts_.actions_found) return Key::kOther;
    if (name == "actions") return Key::kActions;
    if (name == "settings") return Key::kSettings;
    return Key::kOther;
  }
  if (settings_depth_ != 0 && depth_ == settings_depth_) return name == "bpm" ? Key::kBpm : Key::kOther;
  return name == "floor" ? Key::kFloor : Key::kOther;
}

void LevelScanner::Fail(LevelProblem problem, std::string_view token, int64_t line) const {
  throw LevelError(problem, token, line);
}

}  // namespace tiletune
