// The sense of rotation on every floor. It starts clockwise and flips at
// every reversal event, so a floor is clockwise exactly when an even number
// of reversals lie on it or on floors before it, in whatever order the level
// lists them.
#ifndef TILETUNE_PASSES_SPEED_ROTATION_MAP_H_
#define TILETUNE_PASSES_SPEED_ROTATION_MAP_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiletune {

// `reversal_floors` are the floors of the reversal events. Returns one entry
// per floor 1 to `floor_count`, true where the rotation runs clockwise.
std::vector<bool> BuildClockwiseMap(std::vector<int32_t> reversal_floors, size_t floor_count);

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_ROTATION_MAP_H_
