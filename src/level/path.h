// The path of a level, read once before anything is asked: its tiles, how
// many there are, which are midspins, and so where a magic circle may lie.
// The look before the questions fills it; the copy hands its tiles to the
// pass, and the passes, the page and the messages take its figures from
// here rather than working them out again.
#ifndef TILETUNE_LEVEL_PATH_H_
#define TILETUNE_LEVEL_PATH_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "level/path_reading.h"

namespace tiletune {

class Path : public PathListener {
 public:
  // `keep_tiles`: also keep every tile, for the copy to hand on; a caller
  // that only counts leaves them.
  explicit Path(bool keep_tiles = true) : keep_tiles_(keep_tiles) {}

  void OnLetterTiles(std::string_view letters) override;
  void OnAngleTiles(std::span<const double> headings) override;

  int64_t tile_count() const { return tile_count_; }
  int64_t midspin_count() const { return static_cast<int64_t>(midspin_floors_.size()) + midspins_beyond_; }
  // The floors of the midspin tiles, ascending (those a 32-bit floor can
  // number: a path longer than that is refused by the passes).
  const std::vector<int32_t>& midspin_floors() const { return midspin_floors_; }
  // The last floor a magic circle may end on: the one just before the last
  // tile that is not a midspin, so every tile of a circle, and the run of
  // midspins after it, is followed by a tile inside the path. 0 when there
  // is none.
  int32_t last_circle_floor() const { return LastCircleFloor(last_plain_tile_); }
  // The same rule for a path whose last tile that is not a midspin stands
  // on floor `last_plain_tile` (0: none).
  static int32_t LastCircleFloor(int64_t last_plain_tile);

  // The tiles read, when kept; they are taken (the figures stay).
  PathTiles TakeTiles();
  // The same path without its tiles, for a caller that needs only its
  // figures.
  Path Figures() const;

 private:
  // Counts `tiles`, the next of the path, `midspin` standing for a midspin.
  template <typename Tile>
  void CountTiles(std::span<const Tile> tiles, Tile midspin);
  void AddMidspin(int64_t floor);

  int64_t tile_count_ = 0;
  std::vector<int32_t> midspin_floors_;
  int64_t midspins_beyond_ = 0;  // midspins past the last 32-bit floor
  int64_t last_plain_tile_ = 0;  // floor of the last tile that is not a midspin, 0: none
  bool keep_tiles_;
  PathTiles kept_;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_PATH_H_
