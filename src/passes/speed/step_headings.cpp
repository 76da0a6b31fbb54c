/*
 * Walks a path once, passing angle tiles and table tiles alike through one running StepHeadings.
 */
#include "passes/speed/step_headings.h"

namespace tiletune {

std::vector<double> LaidHeadings(const TilePath& path) {
  TileAngles table;
  StepHeadings steps;
  std::vector<double> headings(path.size());
  double heading = 0;
  for (size_t k = 0; k < path.size(); ++k) {
    // A midspin leaves the step counters and `heading` as they were.
    if (path.tile(k) == '!') {
      headings[k] = kMidspinHeading;
      continue;
    }
    if (path.is_angle_tile(k)) {
      heading = steps.Enter({TilePath::kAngleTile, path.heading(k)});
    } else if (const TileAngle* pair = table.Find(path.tile(k))) {
      heading = steps.Enter(*pair);
    }
    // After L, a third 5 in a row gives 72 + 324 = 396, stored as 36.
    heading = ReduceToTurn(heading);
    headings[k] = heading;
  }
  return headings;
}

}  // namespace tiletune
