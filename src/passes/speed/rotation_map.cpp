#include "passes/speed/rotation_map.h"

#include <algorithm>

namespace tiletune {

std::vector<bool> BuildClockwiseMap(std::vector<int32_t> reversal_floors, size_t floor_count) {
  std::sort(reversal_floors.begin(), reversal_floors.end());
  std::vector<bool> clockwise(floor_count);
  size_t next = 0;  // first reversal not yet on or below the current floor
  bool sense = true;
  for (size_t k = 0; k < floor_count; ++k) {
    int64_t floor = static_cast<int64_t>(k) + 1;
    while (next < reversal_floors.size() && reversal_floors[next] <= floor) {
      sense = !sense;
      ++next;
    }
    clockwise[k] = sense;
  }
  return clockwise;
}

}  // namespace tiletune
