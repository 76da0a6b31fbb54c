#include "passes/speed/step_headings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiletune {
namespace {

TEST(LaidHeadingsTest, LettersStepTilesMidspinsAndUnknownCharacters) {
  struct Case {
    const char* path;
    std::vector<double> headings;
  };
  const Case cases[] = {
      {"RULD", {0, 90, 180, 270}},
      {"", {}},
      // Each step adds to the steps since the last letter and its heading;
      // five fives make a whole turn.
      {"R55555", {0, 72, 144, 216, 288, 0}},
      {"U5", {90, 162}},
      {"U7", {90, 90 + kSevenStep}},
      {"R6L6", {0, 288, 180, 108}},
      // A step tile before any letter steps from 0.
      {"5", {72}},
      // A midspin keeps its mark and lets the steps run on past it.
      {"R!5", {0, kMidspinHeading, 72}},
      // An unknown character lies where the tile before it did.
      {"UxR", {90, 90, 0}},
      {"xR", {0, 0}},
  };
  for (const Case& c : cases) {
    TilePath path;
    path.AddLetters(c.path);
    EXPECT_EQ(LaidHeadings(path), c.headings) << '"' << c.path << '"';
  }
}

TEST(LaidHeadingsTest, AngleTilesAreHeadingsOfTheirOwn) {
  TilePath path;
  const double headings[] = {0, 90, kMidspinHeading, 180.5, 359.75};
  path.AddHeadings(headings);
  EXPECT_EQ(LaidHeadings(path), (std::vector<double>{0, 90, kMidspinHeading, 180.5, 359.75}));
}

}  // namespace
}  // namespace tiletune
