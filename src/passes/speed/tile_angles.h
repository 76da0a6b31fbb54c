// The heading of every tile character the speed pass understands. Letters
// are absolute headings (R 0, U 90, L 180, D 270 and the ones between); the
// step tiles 5 to 8 are steps added to the heading of the tiles before.
#ifndef TILETUNE_PASSES_SPEED_TILE_ANGLES_H_
#define TILETUNE_PASSES_SPEED_TILE_ANGLES_H_

#include <array>

namespace tiletune {

struct TileAngle {
  char tile;
  double angle;  // degrees
};

// The ordinary letters in heading order, 30 and 15 degrees apart in turn.
inline constexpr char kTileLetters[] = "RJETUGQHLNZFDBCM";

// Step sizes of the 7 and 8 tiles. The value for 7 is two units in the last
// place below 360/7: travel angles are compared exactly, and levels were
// tuned against exactly these bits, so they are written out, not computed.
inline constexpr double kSevenStep = 51.428571428571416;
inline constexpr double kEightStep = 308.57142857142856;

inline bool IsStepTile(char tile) { return tile >= '5' && tile <= '8'; }

// The 16 letters with their headings, then 5, 6, 7 and 8, looked up by
// character in one step: the speed pass looks up two tiles for every tile
// of a circle.
class TileAngles {
 public:
  TileAngles();

  // The pair for `tile`, or nullptr (for "!" and any unknown character).
  const TileAngle* Find(char tile) const {
    auto byte = static_cast<unsigned char>(tile);
    return known_[byte] ? &pairs_[byte] : nullptr;
  }

 private:
  void Add(char tile, double angle);

  std::array<TileAngle, 256> pairs_{};
  std::array<bool, 256> known_{};
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_TILE_ANGLES_H_
