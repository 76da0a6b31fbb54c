/*
 * Numbers the tiles of a path as they arrive in runs, each run going on from the count so far, so
 * runs must come in path order. Letters and headings share one counting loop and differ only in
 * their midspin marker. Keeping tiles is separate from counting them, so taking them leaves the
 * figures intact.
 */
#include "level/path.h"

#include <algorithm>
#include <limits>

#include "level/level_pass.h"

namespace tiletune {

void Path::AddMidspin(int64_t floor) {
  if (floor > std::numeric_limits<int32_t>::max()) {
    ++midspins_beyond_;
    return;
  }
  midspin_floors_.push_back(static_cast<int32_t>(floor));
}

template <typename Tile>
void Path::CountTiles(std::span<const Tile> tiles, Tile midspin) {
  for (size_t k = 0; k < tiles.size(); ++k) {
    // Floors start at 1: after 4 tiles, the next run's first tile is floor 5.
    int64_t floor = tile_count_ + static_cast<int64_t>(k) + 1;
    if (tiles[k] == midspin) {
      AddMidspin(floor);
    } else {
      last_plain_tile_ = floor;
    }
  }
  tile_count_ += static_cast<int64_t>(tiles.size());
}

void Path::OnLetterTiles(std::string_view letters) {
  if (keep_tiles_) kept_.letters.append(letters);
  CountTiles(std::span<const char>(letters), '!');
}

void Path::OnAngleTiles(std::span<const double> headings) {
  if (keep_tiles_) kept_.headings.append(headings);
  CountTiles(headings, kMidspinHeading);
}

int32_t Path::LastCircleFloor(int64_t last_plain_tile) {
  if (last_plain_tile == 0) return 0;
  // Floor 7 gives 6; floor 1 gives 0, the same as none. The cap keeps the cast in range.
  return static_cast<int32_t>(std::min<int64_t>(last_plain_tile - 1, std::numeric_limits<int32_t>::max()));
}

PathTiles Path::TakeTiles() {
  PathTiles tiles = std::move(kept_);
  // A moved-from list need not be empty; the reset makes a second call return no tiles.
  kept_ = PathTiles();
  return tiles;
}

Path Path::Figures() const {
  Path figures(/*keep_tiles=*/false);
  figures.tile_count_ = tile_count_;
  figures.midspin_floors_ = midspin_floors_;
  figures.midspins_beyond_ = midspins_beyond_;
  figures.last_plain_tile_ = last_plain_tile_;
  return figures;
}

}  // namespace tiletune
