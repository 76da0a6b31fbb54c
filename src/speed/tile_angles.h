// The heading of every tile character the speed pass understands. Letters
// are absolute headings (R 0, U 90, L 180, D 270 and the ones between); the
// special tiles 5 to 8 are steps added to the heading of the tiles before.
#ifndef TILETUNE_SPEED_TILE_ANGLES_H_
#define TILETUNE_SPEED_TILE_ANGLES_H_

#include <array>
#include <vector>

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

// The 16 letters with their headings, then 5, 6, 7 and 8.
std::vector<TileAngle> BuildTileAngles();

// The pair for `tile`, or nullptr (for "!" and any unknown character).
const TileAngle* FindTileAngle(const std::vector<TileAngle>& tiles_and_angles, char tile);

// The answers of FindTileAngle, in one step instead of a walk: the speed
// pass looks up two tiles for every tile of a circle.
class TileAngleIndex {
 public:
  explicit TileAngleIndex(const std::vector<TileAngle>& tiles_and_angles);

  const TileAngle* Find(char tile) const {
    auto byte = static_cast<unsigned char>(tile);
    return known_[byte] ? &pairs_[byte] : nullptr;
  }

 private:
  std::array<TileAngle, 256> pairs_{};
  std::array<bool, 256> known_{};
};

inline bool IsStepTile(char tile) { return tile >= '5' && tile <= '8'; }

}  // namespace tiletune

#endif  // TILETUNE_SPEED_TILE_ANGLES_H_
