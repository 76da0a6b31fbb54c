/*
 * Builds the table of tile headings and an index over it. The 256-slot index gives the same
 * answers as the linear search, the first pair winning for a repeated tile.
 */
#include "speed/tile_angles.h"

namespace tiletune {

std::vector<TileAngle> BuildTileAngles() {
  std::vector<TileAngle> tiles_and_angles;
  double running = 0;
  for (int d = 0; d < 16; ++d) {
    // Four steps of 30, 15, 15 and 30 make each quarter turn: J 30, E 45, T 60, U 90.
    if (d != 0) running += (d % 4 == 0 || d % 4 == 1) ? 30 : 15;
    tiles_and_angles.push_back({kTileLetters[d], running});
  }
  tiles_and_angles.push_back({'5', 72});
  tiles_and_angles.push_back({'6', 288});
  tiles_and_angles.push_back({'7', kSevenStep});
  tiles_and_angles.push_back({'8', kEightStep});
  return tiles_and_angles;
}

const TileAngle* FindTileAngle(const std::vector<TileAngle>& tiles_and_angles, char tile) {
  for (const TileAngle& pair : tiles_and_angles) {
    if (pair.tile == tile) return &pair;
  }
  return nullptr;
}

TileAngleIndex::TileAngleIndex(const std::vector<TileAngle>& tiles_and_angles) {
  for (const TileAngle& pair : tiles_and_angles) {
    // Where char is signed, a byte above 127 would otherwise be a negative index.
    auto byte = static_cast<unsigned char>(pair.tile);
    if (known_[byte]) continue;  // the walk stops at the first pair
    pairs_[byte] = pair;
    known_[byte] = true;
  }
}

}  // namespace tiletune
