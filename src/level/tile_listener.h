// The one interface through which a path's tiles are told: to a pass, to
// the look before the questions, to the page. The scanner tells them as it
// reads the path, a run at a time; the copy hands on the runs the look
// kept.
#ifndef TILETUNE_LEVEL_TILE_LISTENER_H_
#define TILETUNE_LEVEL_TILE_LISTENER_H_

#include <span>
#include <string_view>

namespace tiletune {

// The heading an angle list gives a midspin tile; every other heading is
// normalised into [0, 360), so it never equals this.
inline constexpr double kMidspinHeading = 999;

class TileListener {
 public:
  virtual ~TileListener() = default;
  // The tiles of a "pathData" string, in path order, a run at a time; each
  // line end inside the string comes as one "\n".
  virtual void OnLetterTiles(std::string_view letters) = 0;
  // The tiles of an "angleData" list, in path order, a run at a time:
  // headings in [0, 360), or kMidspinHeading.
  virtual void OnAngleTiles(std::span<const double> headings) = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_TILE_LISTENER_H_
