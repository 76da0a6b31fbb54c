// The real levels beside the project, copied by both passes in blocks of
// every size, with the path read by the copy and read before it: block
// boundaries fall everywhere in them, and each must come out as it does in
// the tool's own blocks. Skipped when the folder is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"
#include "real_levels.h"
#include "string_streams.h"

namespace tiletune {
namespace {

// One circle over every floor a circle may use.
class WholePath : public CircleSource {
 public:
  int32_t AskCircleCount(int32_t last_floor) override { return last_floor > 0 ? 1 : 0; }
  Circle AskCircle(int32_t, int32_t last_floor, CircleLimits&) override { return {1, last_floor, 150}; }
};

// The output of a pass over `level` in blocks of `block` bytes, or the
// error that stopped it; `path_first`: the path read before, as the tool
// does, and handed to the copy.
std::string Copy(const std::string& level, bool midspin, size_t block, bool path_first = false) {
  testing::StringSource in(level);
  testing::StringSink sink;
  LineWriter out(sink);
  WholePath circles;
  MidspinPass midspin_pass;
  SpeedPass speed_pass(circles);
  LevelPass& pass = midspin ? static_cast<LevelPass&>(midspin_pass) : speed_pass;
  try {
    LevelCopy copy(pass, out, {.block_size = block});
    PathTiles tiles;
    if (path_first) {
      testing::StringSource path_in(level);
      Path path;
      ReadLevelPath(path_in, path);
      tiles = path.TakeTiles();
    }
    copy.Run(in, path_first ? &tiles : nullptr);
    out.Flush();
  } catch (const std::exception& error) {
    return std::string("error: ") + error.what();
  }
  return sink.text();
}

TEST(RealLevelsTest, ComeOutAlikeInBlocksOfEverySize) {
  if (!testing::RealLevelsHere()) {
    GTEST_SKIP() << "skipped: no folder " << testing::RealLevelsFolder().lexically_normal()
                 << " of real levels beside the project; this test runs where it exists";
  }
  const std::vector<testing::RealLevel> levels = testing::ReadRealLevels();
  ASSERT_FALSE(levels.empty());
  for (const testing::RealLevel& real : levels) {
    const std::string& level = real.bytes;
    for (bool midspin : {true, false}) {
      const std::string expected = Copy(level, midspin, BlockReader::kDefaultBlockSize);
      for (size_t block : {1, 2, 3, 7, 64, 4096}) {
        EXPECT_EQ(Copy(level, midspin, block), expected)
            << real.name << (midspin ? ", midspin pass" : ", speed pass") << ", blocks of " << block;
      }
      for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, size_t{4096},
                           BlockReader::kDefaultBlockSize}) {
        EXPECT_EQ(Copy(level, midspin, block, /*path_first=*/true), expected)
            << real.name << (midspin ? ", midspin pass" : ", speed pass") << ", path read first, blocks of "
            << block;
      }
    }
  }
}

}  // namespace
}  // namespace tiletune
