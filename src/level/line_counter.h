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
  // Counts the line feeds of text[counted, pos), `counted` being where the
  // last count stopped.
  void CountUpTo(std::string_view text, size_t pos) {
    const char* data = text.data();
    while (counted_ < pos) {
      const void* lf = std::memchr(data + counted_, '\n', pos - counted_);
      if (lf == nullptr) break;
      ++line_feeds_;
      counted_ = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
    }
    counted_ = pos;
  }
  // The 1-based line of text[pos], at or after where the last count stopped.
  int64_t LineAt(std::string_view text, size_t pos) {
    CountUpTo(text, pos);
    return line_feeds_ + 1;
  }
  // The first `count` bytes of the text are gone; offsets move down.
  void Drop(size_t count) { counted_ = counted_ > count ? counted_ - count : 0; }
  int64_t line_feeds() const { return line_feeds_; }

 private:
  size_t counted_ = 0;
  int64_t line_feeds_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LINE_COUNTER_H_
