#include "passes/speed/rotation_map.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace tiletune {

std::vector<bool> ReversalFloors::ClockwiseMap() const {
  std::vector<bool> clockwise(floor_count_, true);
  // The sense flips at each floor with an odd number of reversals; the
  // floors between two flips are filled at once.
  bool sense = true;
  size_t run_start = 0;
  for (size_t w = 0; w < odd_.size(); ++w) {
    for (uint64_t bits = odd_[w]; bits != 0; bits &= bits - 1) {
      const size_t k = w * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (!sense) {
        std::fill(clockwise.begin() + static_cast<ptrdiff_t>(run_start), clockwise.begin() + static_cast<ptrdiff_t>(k),
                  false);
      }
      sense = !sense;
      run_start = k;
    }
  }
  if (!sense) std::fill(clockwise.begin() + static_cast<ptrdiff_t>(run_start), clockwise.end(), false);
  return clockwise;
}

std::vector<bool> BuildClockwiseMap(const std::vector<int32_t>& reversal_floors, size_t floor_count) {
  ReversalFloors reversals(floor_count);
  for (int32_t floor : reversal_floors) reversals.Add(floor);
  return reversals.ClockwiseMap();
}

}  // namespace tiletune
