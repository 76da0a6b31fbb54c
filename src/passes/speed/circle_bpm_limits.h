// The smallest BPM each magic circle takes, known before any copy: the
// level read once (its path and its reversal events), then the circles
// walked as the speed pass walks them, one after another. For a source
// that checks every circle's BPM before the run, as the person at a
// terminal has it checked, rather than finding a refused one as the run
// writes it (the page).
#ifndef TILETUNE_PASSES_SPEED_CIRCLE_BPM_LIMITS_H_
#define TILETUNE_PASSES_SPEED_CIRCLE_BPM_LIMITS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "level/level_copy.h"
#include "level/level_pass.h"
#include "passes/speed/circle_source.h"
#include "passes/speed/rotation_map.h"
#include "passes/speed/tile_path.h"

namespace tiletune {

// Reads the level as a pass; changes nothing and writes nothing.
class CircleBpmLimits final : public LevelPass {
 public:
  void OnLetterTiles(std::string_view letters) override { path_.AddLetters(letters); }
  void OnAngleTiles(std::span<const double> headings) override { path_.AddHeadings(headings); }
  void OnAngleList(ChunkedList<double>&& headings) override { path_.TakeHeadings(std::move(headings)); }
  std::optional<int32_t> OnActionMember(const ActionMember& member) override;
  void OnActionsEnd(EventLineSink& out) override;

  // The last floor a circle may use (0: none).
  int32_t last_floor() const { return path_.LastCircleFloor(); }

  // For each of `circles`, in the order the pass would write them, the
  // smallest BPM at which none of its events would be written as 0
  // (CircleLimits::SmallestBpm): 0 for a circle of no tile, or one outside
  // the path, which any BPM fits; infinite where no BPM does. The BPMs of
  // `circles` play no part. Empty before the end of the actions array.
  std::vector<double> SmallestBpms(std::span<const Circle> circles) const;

 private:
  TilePath path_;
  std::optional<ReversalFloors> reversals_;
  std::vector<bool> clockwise_;
  bool actions_ended_ = false;
};

// Reads all of `in`, at its first byte, into `limits`: its path first,
// wherever it stands in the level, then the whole level as a copy reads it.
// Returns what the copy found; throws as a copy of the level would (and
// FileError when `in` cannot go back to its start).
LevelFacts ReadCircleBpmLimits(ByteSource& in, CircleBpmLimits& limits);

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_CIRCLE_BPM_LIMITS_H_
