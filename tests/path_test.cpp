#include "level/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_pass.h"
#include "level/path_reading.h"
#include "string_streams.h"

namespace tiletune {
namespace {

// The figures of a path, however its tiles arrive: a letter string in runs
// (as blocks split it) or an angle list.
TEST(PathTest, FiguresOfLettersAndAngles) {
  struct Case {
    std::vector<std::string> runs;
    int64_t tiles;
    std::vector<int32_t> midspins;
    int32_t last_circle_floor;
  };
  const Case cases[] = {
      {{""}, 0, {}, 0},
      {{"R"}, 1, {}, 0},
      {{"RR"}, 2, {}, 1},
      {{"RR!!"}, 4, {3, 4}, 1},
      {{"R!", "R!"}, 4, {2, 4}, 2},
      {{"!!!"}, 3, {1, 2, 3}, 0},
      {{"RU", "", "!L", "!"}, 5, {3, 5}, 3},
  };
  for (const Case& c : cases) {
    Path path;
    std::string all;
    for (const std::string& run : c.runs) {
      path.OnLetterTiles(run);
      all += run;
    }
    EXPECT_EQ(path.tile_count(), c.tiles) << all;
    EXPECT_EQ(path.midspin_count(), static_cast<int64_t>(c.midspins.size())) << all;
    EXPECT_EQ(path.midspin_floors(), c.midspins) << all;
    EXPECT_EQ(path.last_circle_floor(), c.last_circle_floor) << all;
  }
  Path angles;
  const double first[] = {0, 90};
  const double second[] = {kMidspinHeading, 180, kMidspinHeading};
  angles.OnAngleTiles(first);
  angles.OnAngleTiles(second);
  EXPECT_EQ(angles.tile_count(), 5);
  EXPECT_EQ(angles.midspin_floors(), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(angles.last_circle_floor(), 3);
}

// The tiles go to the copy, once; the figures stay, and a copy of the
// figures leaves the tiles where they are.
TEST(PathTest, TheTilesAreTakenOnceAndTheFiguresStay) {
  testing::StringSource in("{\"angleData\": [0, 999, 90, 180], \"actions\": []}", 3);
  Path path;
  ReadLevelPath(in, path);
  Path figures = path.Figures();
  EXPECT_EQ(figures.TakeTiles().headings.size(), 0u);
  PathTiles tiles = path.TakeTiles();
  EXPECT_EQ(tiles.headings.size(), 4u);
  EXPECT_EQ(path.TakeTiles().headings.size(), 0u);
  for (const Path* p : {&path, &figures}) {
    EXPECT_EQ(p->tile_count(), 4);
    EXPECT_EQ(p->midspin_floors(), (std::vector<int32_t>{2}));
    EXPECT_EQ(p->last_circle_floor(), 3);
  }
  // Counting alone keeps nothing.
  Path counted(/*keep_tiles=*/false);
  counted.OnLetterTiles("RR!R");
  EXPECT_EQ(counted.TakeTiles().letters.size(), 0u);
  EXPECT_EQ(counted.tile_count(), 4);
}

}  // namespace
}  // namespace tiletune
