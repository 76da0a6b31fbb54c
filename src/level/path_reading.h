// The path of a level, read before anything is asked: how many tiles, which
// are midspins, and so where a magic circle may lie. A file that has no
// readable path is not a level the passes can work on, and is refused here,
// before the person answers any question about it. The path may stand
// after the actions array: the look then goes on past the array to it.
#ifndef TILETUNE_LEVEL_PATH_READING_H_
#define TILETUNE_LEVEL_PATH_READING_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "base/chunked_list.h"
#include "io/byte_stream.h"
#include "level/angle_list.h"
#include "level/tile_listener.h"

namespace tiletune {

// What the look before the questions tells the path's tiles to.
using PathListener = TileListener;

// The tiles of a path as they were read, so that the copy can hand them to
// its pass without reading the path again: an angle list costs its
// numbers' parsing, about 8% of the instructions of the midspin pass on a
// generated angle level.
struct PathTiles {
  ChunkedList<char> letters;      // the tiles of a "pathData" string
  ChunkedList<double> headings;  // ... or of an "angleData" list
};

// What a person needs to know of a path before choosing a pass and its
// circles.
class PathSummary : public PathListener {
 public:
  // `keep_tiles`: also keep every tile, for tiles().
  explicit PathSummary(bool keep_tiles = false) : keep_tiles_(keep_tiles) {}

  void OnLetterTiles(std::string_view letters) override;
  void OnAngleTiles(std::span<const double> headings) override;

  // The tiles read, when kept; they are taken.
  PathTiles TakeTiles() { return std::move(kept_); }

  int64_t tiles() const { return tiles_; }
  int64_t midspins() const { return midspins_; }
  // The last floor a magic circle may end on: the one just before the last
  // tile that is not a midspin, so every tile of a circle has a tile after
  // it. 0 when there is none.
  int32_t last_circle_floor() const;

 private:
  int64_t tiles_ = 0;
  int64_t midspins_ = 0;
  int64_t last_plain_tile_ = 0;  // floor of the last tile that is not a midspin, 0: none
  bool keep_tiles_;
  PathTiles kept_;
};

// How far into a level read from a pipe its path must have begun: the look
// reads up to the path, and every byte it reads is kept for the copy.
inline constexpr size_t kLongestPipedBeforePath = size_t{64} << 20;

// Reads `in` from its start up to the end of its path, wherever the path
// stands at the top level, handing the tiles to `tiles`. Throws LevelError
// when the path cannot be read, when the level has none, or when it has
// not begun within the first `longest_before_path` bytes (give
// kLongestPipedBeforePath for input whose bytes must be kept), and
// FileError when reading fails.
void ReadLevelPath(ByteSource& in, PathListener& tiles, size_t longest_before_path = SIZE_MAX);

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_PATH_READING_H_
