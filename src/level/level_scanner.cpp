#include "level/level_scanner.h"

#include <algorithm>
#include <cstring>

#include "base/int32_text.h"
#include "level/angle_list.h"
#include "level/json_text.h"
#include "level/level_pass.h"
#include "platform/number_text.h"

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


}  // namespace

size_t LevelScanner::Scan(std::string_view text, uint64_t base, size_t pos, bool last, Listener& listener) {
  base_ = base;
  lines_.StartText(base);
  last_ = last;
  suspended_ = false;
  if (string_.open && pos < text.size()) pos = ScanString(text, pos, listener);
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
  if (string_.open && string_.role == StringRole::kPath) Fail(LevelProblem::kPathUnterminated, "", line);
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
  // next text. Keys are short, and a byte loop beats a library call there;
  // past their length the string is the path, which memchr passes over (on
  // the 9 MB letter level, a 50,000-tile path read twice: 0.3M instructions
  // of the speed pass's 47.3M against 1.2M a byte at a time).
  constexpr size_t kShort = 16;
  const char* data = text.data();
  const size_t size = text.size();
  if (string_.escape) {
    string_.escape = false;
    ++pos;
  }
  size_t quote = 0;  // the next quote from `pos` on, or size: found once, as escapes are passed
  for (;;) {
    const size_t stop = std::min(size, pos + kShort);
    while (pos < stop && data[pos] != '"' && data[pos] != '\\') ++pos;
    if (pos == stop && pos < size) {
      if (quote < pos) {
        const void* found = std::memchr(data + pos, '"', size - pos);
        quote = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
      }
      const void* backslash = std::memchr(data + pos, '\\', quote - pos);
      pos = backslash != nullptr ? static_cast<size_t>(static_cast<const char*>(backslash) - data) : quote;
    }
    if (pos >= size) {
      string_.escape = pos > size;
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
    if (actions_depth_ != 0 && (member_.brace == kNone || member_.floor_key_seen)) {
      pos = WalkActions(text, pos, listener);
      if (suspended_ || pos == size) return pos;
      if (member_.brace == kNone) {
        Close(pos, listener);  // the array's closing bracket
        ++pos;
        continue;
      }
      // A member whose floor is not its first key: its keys are read one
      // by one, up to its floor.
    } else if (actions_depth_ == 0 && depth_ > KeysDepth()) {
      // Inside a value none of whose keys matter (the decorations, say):
      // walked by the block marks, like the actions, up to its closing
      // bracket, which the reading below closes.
      pos = WalkInnerValue(text, pos, listener);
      if (pos == size) return pos;
    }
    while (pos < size && !IsStructural(data[pos])) ++pos;
    if (pos == size) break;
    switch (data[pos]) {
      case '"':
        if (depth_ == 1 || (member_.brace != kNone && !member_.floor_key_seen && depth_ == actions_depth_ + 1) ||
            (settings_depth_ != 0 && depth_ == settings_depth_ && !seen_.bpm)) {
          // A string that may be a key that matters.
          string_.role = StringRole::kKey;
          key_size_ = 0;
          string_.open = true;
          pos = ScanString(text, pos + 1, listener);
          if (state_ != State::kStructure) return pos;
        } else {
          pos = SkipString(text, pos + 1);
        }
        break;
      case '{':
      case '[':
        ++depth_;
        ++pos;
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

size_t LevelScanner::SkipString(std::string_view text, size_t pos) {
  size_t quote = ClosingQuote(text, pos);
  if (quote != std::string_view::npos) return quote + 1;
  string_.open = true;
  string_.role = StringRole::kPlain;
  return text.size();
}

size_t LevelScanner::ScanString(std::string_view text, size_t pos, Listener& listener) {
  size_t quote = ClosingQuote(text, pos);
  if (quote == std::string_view::npos) {
    switch (string_.role) {
      case StringRole::kPath: {
        // A CR at the end may be the first half of a line end: read it
        // again with the byte after it.
        size_t end = text.size();
        if (!last_ && text.back() == '\r' && !string_.escape) {
          --end;
          suspended_ = true;
        }
        if (reading_ != Reading::kPathKnown) AddLetters(text.substr(pos, end - pos), listener);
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
  string_.open = false;
  switch (string_.role) {
    case StringRole::kPath:
      if (reading_ != Reading::kPathKnown) AddLetters(text.substr(pos, quote - pos), listener);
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
      if (seen_.path) break;
      if (facts_.actions_found && reading_ != Reading::kPathOnly) {
        // Too late: the passes have done their work at the end of the actions.
        seen_.path = true;
        facts_.path_after_actions = true;
        break;
      }
      state_ = State::kValue;
      break;
    case Key::kActions:
      if (!seen_.actions) state_ = State::kValue;
      break;
    case Key::kFloor:
      if (!member_.floor_key_seen) {
        member_.floor_key_seen = true;
        state_ = State::kValue;
      }
      break;
    case Key::kSettings:
      if (!seen_.settings) state_ = State::kValue;
      break;
    case Key::kBpm:
      if (!seen_.bpm) {
        seen_.bpm = true;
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
      seen_.path = true;
      string_.role = StringRole::kPath;
      string_.open = true;
      return ScanString(text, pos + 1, listener);
    case Key::kAngleData:
      if (c != '[') {
        if (!last_ && !ValueShowable(text, pos)) return Suspend(pos, pending_key_);
        Fail(LevelProblem::kAnglesNotList, ShownValue(text, pos), lines_.LineAt(text, pos));
      }
      seen_.path = true;
      state_ = State::kAngles;
      return pos + 1;
    case Key::kActions:
      seen_.actions = true;
      if (c != '[') return pos;  // no actions array; read the value as any other
      ++depth_;
      actions_depth_ = depth_;
      facts_.actions_found = true;
      return pos + 1;
    case Key::kFloor:
      return ScanFloorValue(text, pos);
    case Key::kSettings:
      seen_.settings = true;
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
    member_.floor = digits;
  } else {
    end = TokenEnd(text, pos);
    // Read again from its start with every block: bounded, so that costs
    // nothing.
    if (end - pos > kLongestNumber) Fail(LevelProblem::kNumberTooLong, text.substr(pos, end - pos), 0);
    if (end == text.size() && !last_) return Suspend(pos, Key::kFloor);
    if (end == pos) return pos;  // a string, an object...: no floor
    member_.floor = ParseInt32(text.substr(pos, end - pos), /*plus_allowed=*/false);
  }
  member_.floor_start = base_ + pos;
  member_.floor_end = base_ + end;
  return end;
}

size_t LevelScanner::ScanAngles(std::string_view text, size_t pos, Listener& listener) {
  if (reading_ == Reading::kPathKnown) {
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
  member_.floor_key_seen = true;
  member_.floor_first = true;
  return ScanFloorValue(text, at);
}

void LevelScanner::Close(size_t pos, Listener& listener) {
  --depth_;
  if (actions_depth_ != 0) {
    if (depth_ < actions_depth_) {
      actions_depth_ = 0;
      facts_.actions_closed = true;
      if (recorded_ != nullptr) recorded_->actions_end = base_ + pos;
      listener.OnActionsEnd(base_ + pos);
      // The rest is still read, up to the object's closing brace: a file
      // that ends before it was cut short.
    } else {
      if (depth_ == actions_depth_ && member_.brace != kNone) {
        if (member_.reported) {
          listener.OnMember(member_.brace, base_ + pos, member_.floor, member_.floor_start, member_.floor_end);
        }
        member_.brace = kNone;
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
    if (reading_ == Reading::kPathOnly && facts_.actions_found) return Key::kOther;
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
