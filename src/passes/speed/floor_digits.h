// The decimal digits of the floors of a circle's events, which come in
// order and mostly a tile or two apart: the next floor's digits are the
// last one's with a few added to its last digit, rather than a conversion
// of their own, copied at a fixed size. The whole-path circle on the 9 MB
// letter level ran 66.6M instructions so, 67.8M with every floor converted
// (callgrind).
#ifndef TILETUNE_PASSES_SPEED_FLOOR_DIGITS_H_
#define TILETUNE_PASSES_SPEED_FLOOR_DIGITS_H_

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tiletune {

class FloorDigits {
 public:
  // How many bytes WriteTo copies, whatever the floor's length: `at` must
  // have room for them.
  static constexpr size_t kCopySize = 16;

  // Writes the digits of `floor` (any 32-bit floor, a minus included) at
  // `at`; returns their end.
  char* WriteTo(char* at, int32_t floor) {
    Advance(floor);
    std::memcpy(at, digits_, kCopySize);
    return at + size_;
  }

 private:
  void Advance(int32_t floor) {
    int64_t step = int64_t{floor} - floor_;
    if (size_ == 0 || floor_ < 0 || step < 0 || step > 9) {
      size_ = static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, floor).ptr - digits_);
    } else if (digits_[size_ - 1] + step <= '9') {
      // The usual case, no carry: without this step of its own the 9 MB
      // angle level's whole-path circle ran 0.6M instructions more.
      digits_[size_ - 1] = static_cast<char>(digits_[size_ - 1] + step);
    } else {
      // Adds the step at the last digit, carrying; a carry out of the
      // first digit puts a 1 before them.
      auto carry = static_cast<int>(step);
      for (size_t k = size_; k-- > 0 && carry != 0;) {
        int digit = digits_[k] - '0' + carry;
        digits_[k] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
      }
      if (carry != 0) {
        std::memmove(digits_ + 1, digits_, size_);
        digits_[0] = '1';
        ++size_;
      }
    }
    floor_ = floor;
  }

  int32_t floor_ = 0;
  size_t size_ = 0;  // 0 before the first floor
  char digits_[kCopySize] = {};
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_FLOOR_DIGITS_H_
