#include "speed/tile_angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace tiletune {
namespace {

TEST(TileAnglesTest, HoldsTwentyPairsInOrder) {
  auto table = BuildTileAngles();
  ASSERT_EQ(table.size(), 20u);
  const double letters[] = {0, 30, 45, 60, 90, 120, 135, 150, 180, 210, 225, 240, 270, 300, 315, 330};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(table[i].tile, kTileLetters[i]);
    EXPECT_EQ(table[i].angle, letters[i]) << kTileLetters[i];
  }
  EXPECT_EQ(table[16].tile, '5');
  EXPECT_EQ(table[19].tile, '8');
}

TEST(TileAnglesTest, LooksUpByCharacter) {
  auto table = BuildTileAngles();
  EXPECT_EQ(FindTileAngle(table, 'L')->angle, 180);
  EXPECT_EQ(FindTileAngle(table, 'M')->angle, 330);
  EXPECT_EQ(FindTileAngle(table, '6')->angle, 288);
  EXPECT_EQ(FindTileAngle(table, '5')->angle, 72);
  // The step tiles' exact bits decide which events are written.
  EXPECT_EQ(std::bit_cast<uint64_t>(FindTileAngle(table, '7')->angle), 0x4049B6DB6DB6DB6Cu);
  EXPECT_EQ(std::bit_cast<uint64_t>(FindTileAngle(table, '8')->angle), 0x4073492492492492u);
  for (char missing : {'!', 'A', 'r', '4', '9', '\0'}) EXPECT_EQ(FindTileAngle(table, missing), nullptr);
}

}  // namespace
}  // namespace tiletune
