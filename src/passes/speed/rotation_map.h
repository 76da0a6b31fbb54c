// The sense of rotation on every floor. It starts clockwise and flips at
// every reversal event, so a floor is clockwise exactly when an even number
// of reversals lie on it or on floors before it, in whatever order the level
// lists them.
#ifndef TILETUNE_PASSES_SPEED_ROTATION_MAP_H_
#define TILETUNE_PASSES_SPEED_ROTATION_MAP_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "level/find_pair.h"
#include "passes/speed_timeline.h"

namespace tiletune {

// Whether `member` (an object of the actions array) reverses the rotation:
// it holds "Tw" (a Twirl) anywhere and is not disabled. The game skips a
// disabled one, and counting it would mirror every travel angle after it.
// Inline, as the speed pass asks it of every member.
inline bool IsReversalEvent(std::string_view member) {
  return FindPair(member, 'T', 'w') != std::string_view::npos && !IsDisabledEvent(member);
}

// The reversal events of a path of `floor_count` floors as the map needs
// them: for each floor, whether an odd number of them lie on it (those
// before floor 1 count on floor 1, those past the path on none). A bit a
// floor rather than a list of events, so that a level of millions of
// reversals needs no more memory than its path.
class ReversalFloors {
 public:
  explicit ReversalFloors(size_t floor_count) : floor_count_(floor_count), odd_((floor_count + 63) / 64) {}
  void Add(int64_t floor) {
    if (floor_count_ == 0 || floor > static_cast<int64_t>(floor_count_)) return;
    size_t k = floor < 1 ? 0 : static_cast<size_t>(floor - 1);
    odd_[k / 64] ^= uint64_t{1} << (k % 64);
  }
  // One entry per floor 1 to floor_count, true where the rotation runs
  // clockwise.
  std::vector<bool> ClockwiseMap() const;

 private:
  size_t floor_count_;
  // Bit k of word k / 64 for floor k + 1: words, so the map is made from
  // the few reversals rather than a look at every floor (on the 9 MB letter
  // level, 50,000 floors, 1.58M instructions a bit at a time, under 0.1M so).
  std::vector<uint64_t> odd_;
};

// `reversal_floors` are the floors of the reversal events. Returns one entry
// per floor 1 to `floor_count`, true where the rotation runs clockwise.
std::vector<bool> BuildClockwiseMap(const std::vector<int32_t>& reversal_floors, size_t floor_count);

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_ROTATION_MAP_H_
