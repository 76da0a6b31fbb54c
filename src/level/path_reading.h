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
