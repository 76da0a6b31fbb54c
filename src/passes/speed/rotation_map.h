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

namespace tiletune {

// Whether a member of the actions array (with a floor) reverses the sense
// of rotation: it holds "Tw" (a Twirl), anywhere in it, and is not
// disabled. The game skips a disabled one, and counting it would mirror
// every travel angle after it.
bool IsReversalEvent(std::string_view member);

// The reversal events of a path of `floor_count` floors as the map needs
// them: for each floor, whether an odd number of them lie on it (those
// before floor 1 count on floor 1, those past the path on none). A bit a
// floor rather than a list of events, so that a level of millions of
// reversals needs no more memory than its path.
class ReversalFloors {
 public:
  explicit ReversalFloors(size_t floor_count) : odd_(floor_count) {}
  void Add(int64_t floor) {
    if (odd_.empty() || floor > static_cast<int64_t>(odd_.size())) return;
    size_t k = floor < 1 ? 0 : static_cast<size_t>(floor - 1);
    odd_[k] = !odd_[k];
  }
  // One entry per floor 1 to floor_count, true where the rotation runs
  // clockwise.
  std::vector<bool> ClockwiseMap() const;

 private:
  std::vector<bool> odd_;
};

// `reversal_floors` are the floors of the reversal events. Returns one entry
// per floor 1 to `floor_count`, true where the rotation runs clockwise.
std::vector<bool> BuildClockwiseMap(const std::vector<int32_t>& reversal_floors, size_t floor_count);

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_ROTATION_MAP_H_
