#include "passes/speed/tile_angles.h"

namespace tiletune {

TileAngles::TileAngles() {
  // The letters turn by 30 and 15 degrees in turn, so every letter heading
  // is a whole number, exact in a double.
  double running = 0;
  for (int d = 0; d < 16; ++d) {
    if (d != 0) running += (d % 4 == 0 || d % 4 == 1) ? 30 : 15;
    Add(kTileLetters[d], running);
  }
  Add('5', 72);
  Add('6', 288);
  Add('7', kSevenStep);
  Add('8', kEightStep);
}

void TileAngles::Add(char tile, double angle) {
  auto byte = static_cast<unsigned char>(tile);
  pairs_[byte] = {tile, angle};
  known_[byte] = true;
}

}  // namespace tiletune
