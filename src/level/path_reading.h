// The path of a level, read before anything is asked: how many tiles, which
// are midspins, and so where a magic circle may lie. A file that has no
// readable path before its actions array is not a level the passes can work
// on, and is refused here, before the person answers any question about it.
#ifndef TILETUNE_LEVEL_PATH_READING_H_
#define TILETUNE_LEVEL_PATH_READING_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "io/byte_stream.h"
#include "level/angle_list.h"

namespace tiletune {

// Receives the tiles of the path as the copy hands them to a pass.
class PathListener : public AngleTileListener {
 public:
  // The tiles of a "pathData" string, in path order, a run at a time.
  virtual void OnLetterTiles(std::string_view letters) = 0;
};

// What a person needs to know of a path before choosing a pass and its
// circles.
class PathSummary : public PathListener {
 public:
  void OnLetterTiles(std::string_view letters) override;
  void OnAngleTiles(std::span<const double> headings) override;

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
};

// Reads `in` from its start up to the end of its path, handing the tiles to
// `tiles`. Throws LevelError when the path cannot be read or when no path
// comes before the actions array, and FileError when reading fails.
void ReadLevelPath(ByteSource& in, PathListener& tiles);

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_PATH_READING_H_
