// Line numbers for the messages about a path that cannot be read. The
// reader goes by blocks, not lines, so lines are counted only over the
// stretch a message may need, up to the end of the path, and only as the
// reader moves past it.
#ifndef TILETUNE_LEVEL_LINE_COUNTER_H_
#define TILETUNE_LEVEL_LINE_COUNTER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tiletune {

class LineCounter {
 public:
  // The text handed over from now on starts at offset `base` of the input.
  void StartText(uint64_t base) { base_ = base; }
  // Counts the line feeds of text[counted, pos), `counted` being where the
  // last count stopped.
  void CountUpTo(std::string_view text, size_t pos) {
    const char* data = text.data();
    size_t counted = counted_ > base_ ? static_cast<size_t>(counted_ - base_) : 0;
    while (counted < pos) {
      const void* lf = std::memchr(data + counted, '\n', pos - counted);
      if (lf == nullptr) break;
      ++line_feeds_;
      counted = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
    }
    counted_ = base_ + pos;
  }
  // The 1-based line of text[pos], at or after where the last count stopped.
  int64_t LineAt(std::string_view text, size_t pos) {
    CountUpTo(text, pos);
    return line_feeds_ + 1;
  }
  int64_t line_feeds() const { return line_feeds_; }

 private:
  uint64_t base_ = 0;     // offset in the input of the text's first byte
  uint64_t counted_ = 0;  // offset in the input up to which lines are counted
  int64_t line_feeds_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LINE_COUNTER_H_
