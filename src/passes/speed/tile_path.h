// The path as the speed pass reads it: one entry per floor, a tile
// character of a "pathData" string, or a tile of an "angleData" list with
// its heading. An angle tile is an ordinary tile whose heading is given
// outright; a midspin is "!" either way.
#ifndef TILETUNE_PASSES_SPEED_TILE_PATH_H_
#define TILETUNE_PASSES_SPEED_TILE_PATH_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/chunked_list.h"
#include "level/level_pass.h"
#include "level/path.h"

namespace tiletune {

class TilePath {
 public:
  // Stands for a tile of an angle list that is not a midspin.
  static constexpr char kAngleTile = '\x01';

  void AddLetters(std::string_view letters) { tiles_.append(letters); }
  void AddHeadings(std::span<const double> headings) {
    AddTileMarks(headings);
    headings_.append(headings);
  }
  // A whole angle list, taken over rather than copied.
  void TakeHeadings(ChunkedList<double>&& headings) {
    if (!tiles_.empty()) {
      for (size_t k = 0; k < headings.chunk_count(); ++k) AddHeadings(headings.chunk(k));
      return;
    }
    tiles_.reserve(headings.size());
    for (size_t k = 0; k < headings.chunk_count(); ++k) AddTileMarks(headings.chunk(k));
    headings_ = std::move(headings);
  }

  size_t size() const { return tiles_.size(); }
  // The tile character of floor k + 1; kAngleTile for a tile of an angle list.
  char tile(size_t k) const { return tiles_[k]; }
  bool is_angle_tile(size_t k) const { return !headings_.empty() && tiles_[k] == kAngleTile; }
  // The heading of an angle tile.
  double heading(size_t k) const { return headings_[k]; }

  // The last floor a circle may end on (see Path::last_circle_floor).
  int32_t LastCircleFloor() const {
    size_t last = tiles_.find_last_not_of('!');
    return Path::LastCircleFloor(last == std::string::npos ? 0 : static_cast<int64_t>(last) + 1);
  }

 private:
  void AddTileMarks(std::span<const double> headings) {
    // Made room for at once, then filled: a push a tile took the 9 MB angle
    // level's whole-path circle 0.8M instructions more (callgrind).
    size_t start = tiles_.size();
    tiles_.resize(start + headings.size());
    char* marks = tiles_.data() + start;
    for (size_t k = 0; k < headings.size(); ++k) marks[k] = headings[k] == kMidspinHeading ? '!' : kAngleTile;
  }

  std::string tiles_;
  // Headings by floor, for an angle list only, in chunks: a path of a
  // million tiles then needs its 8 MB and no more, where a growing vector
  // held up to half as much again while it moved (the speed pass on the
  // benchmark's angle level peaked at 28 MiB before, 22 MiB after).
  ChunkedList<double> headings_;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_TILE_PATH_H_
