/*
 * Carries one rotation sense along the floors, flipping it wherever the reversals on a floor add
 * up to an odd number.
 */
#include "passes/speed/rotation_map.h"


namespace tiletune {

std::vector<bool> ReversalFloors::ClockwiseMap() const {
  std::vector<bool> clockwise(odd_.size());
  bool sense = true;
  for (size_t k = 0; k < odd_.size(); ++k) {
    // Flipping before the store makes a reversal count on its own floor: odd bits 0, 1, 0, 1 give
    // true, false, false, true.
    if (odd_[k]) sense = !sense;
    clockwise[k] = sense;
  }
  return clockwise;
}

std::vector<bool> BuildClockwiseMap(const std::vector<int32_t>& reversal_floors, size_t floor_count) {
  ReversalFloors reversals(floor_count);
  for (int32_t floor : reversal_floors) reversals.Add(floor);
  return reversals.ClockwiseMap();
}

}  // namespace tiletune
