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

TEST(TileAnglesTest, IndexAnswersLikeTheWalk) {
  auto table = BuildTileAngles();
  table.push_back({'R', 99});  // a later duplicate is never reached
  TileAngleIndex index(table);
  for (int byte = 0; byte < 256; ++byte) {
    auto tile = static_cast<char>(byte);
    const TileAngle* walked = FindTileAngle(table, tile);
    const TileAngle* found = index.Find(tile);
    ASSERT_EQ(found == nullptr, walked == nullptr) << byte;
    if (walked == nullptr) continue;
    EXPECT_EQ(found->tile, walked->tile) << byte;
    EXPECT_EQ(std::bit_cast<uint64_t>(found->angle), std::bit_cast<uint64_t>(walked->angle)) << byte;
  }
}

}  // namespace
}  // namespace tiletune
