// Tells, line after line, whether a character pair occurs in a line, with
// searches that run on past the line through the text the reader holds.
// A pair that stands on few lines (the reversal pair of the speed pass)
// then costs one search per occurrence instead of one per line.
#ifndef TILETUNE_SCAN_PAIR_LOOKAHEAD_H_
#define TILETUNE_SCAN_PAIR_LOOKAHEAD_H_

#include <cstdint>

#include "scan/find_pair.h"
#include "scan/line_reader.h"

namespace tiletune {

class PairLookahead {
 public:
  // Neither character may be a CR or a LF, so that no pair found ahead
  // runs across a line end.
  PairLookahead(char first, char second) : first_(first), second_(second) {}

  // Whether `first` directly followed by `second` occurs in `line.text`.
  // Lines of one reader must come in the order it hands them out, and the
  // text ahead of them must not change in between.
  bool InLine(const Line& line) {
    if (line.fill == 0) return FindPair(line.text, first_, second_) != std::string_view::npos;
    const char* begin = line.text.data();
    bool known = line.fill == fill_ && begin >= from_ && (hit_ == nullptr || hit_ >= begin);
    if (!known) Search(line);
    return hit_ != nullptr && hit_ < begin + line.text.size();
  }

 private:
  void Search(const Line& line) {
    size_t pos = FindPair(line.ahead, first_, second_);
    fill_ = line.fill;
    from_ = line.ahead.data();
    hit_ = pos == std::string_view::npos ? nullptr : from_ + pos;
  }

  char first_;
  char second_;
  // The last search: in which fill (0: none yet), from where, and the first
  // pair it found (nullptr: none up to the end of the text ahead).
  uint64_t fill_ = 0;
  const char* from_ = nullptr;
  const char* hit_ = nullptr;
};

}  // namespace tiletune

#endif  // TILETUNE_SCAN_PAIR_LOOKAHEAD_H_
