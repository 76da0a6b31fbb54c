/*
 * Checks the lookup from a tile character to its angle in degrees: twenty byte values have an
 * entry and Find gives nullptr for the rest, so a caller can tell an unknown character from a tile
 * at angle 0.
 */
#include "passes/speed/tile_angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace tiletune {
namespace {

TEST(TileAnglesTest, LettersTurnBy30And15InTurn) {
  TileAngles table;
  const double letters[] = {0, 30, 45, 60, 90, 120, 135, 150, 180, 210, 225, 240, 270, 300, 315, 330};
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(table.Find(kTileLetters[i]), nullptr) << kTileLetters[i];
    EXPECT_EQ(table.Find(kTileLetters[i])->angle, letters[i]) << kTileLetters[i];
  }
}

TEST(TileAnglesTest, StepTilesAndUnknownCharacters) {
  TileAngles table;
  EXPECT_EQ(table.Find('6')->angle, 288);
  EXPECT_EQ(table.Find('5')->angle, 72);
  // The step tiles' exact bits decide which events are written.
  EXPECT_EQ(std::bit_cast<uint64_t>(table.Find('7')->angle), 0x4049B6DB6DB6DB6Cu);
  EXPECT_EQ(std::bit_cast<uint64_t>(table.Find('8')->angle), 0x4073492492492492u);
  int known = 0;
  // Cast to char, the bytes from 128 up turn negative where char is signed, so Find has to cope
  // with negative characters here too.
  for (int byte = 0; byte < 256; ++byte) {
    const TileAngle* pair = table.Find(static_cast<char>(byte));
    if (pair == nullptr) continue;
    ++known;
    EXPECT_EQ(pair->tile, static_cast<char>(byte));
  }
  EXPECT_EQ(known, 20);
  for (char missing : {'!', 'A', 'r', '4', '9', '\0', '\x01'}) EXPECT_EQ(table.Find(missing), nullptr);
}

}  // namespace
}  // namespace tiletune
