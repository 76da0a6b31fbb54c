#include "passes/speed/circle_bpm_limits.h"

#include "io/line_writer.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "passes/speed/circle_speeds.h"
#include "platform/file_system.h"

namespace tiletune {

std::optional<int32_t> CircleBpmLimits::OnActionMember(const ActionMember& member) {
  if (!member.floor || !IsReversalEvent(member.text)) return std::nullopt;
  if (!reversals_) reversals_.emplace(path_.size());
  reversals_->Add(*member.floor);
  return std::nullopt;
}

void CircleBpmLimits::OnActionsEnd(EventLineSink&) {
  if (!reversals_) reversals_.emplace(path_.size());
  clockwise_ = reversals_->ClockwiseMap();
  actions_ended_ = true;
}

std::vector<double> CircleBpmLimits::SmallestBpms(std::span<const Circle> circles) const {
  std::vector<double> smallest;
  if (!actions_ended_) return smallest;
  // Each circle's walk starts where the one before left the headings and
  // step counters, as it does when the pass writes them.
  CircleSpeeds speeds;
  speeds.ResetStepCounters();
  for (const Circle& circle : circles) {
    smallest.push_back(speeds.SmallestCircleBpm(speeds.WalkPast(circle, path_, clockwise_)));
  }
  return smallest;
}

LevelFacts ReadCircleBpmLimits(ByteSource& in, CircleBpmLimits& limits) {
  // A path after the actions array would come too late for the reversals
  // to be counted on its floors.
  Path path;
  ReadLevelPath(in, path);
  if (!in.Rewind()) throw FileError(FileError::Action::kRead, "", "cannot go back to its start");
  PathTiles tiles = path.TakeTiles();
  DiscardedBytes nowhere;
  LineWriter writer(nowhere);
  LevelCopy copy(limits, writer);
  return copy.Run(in, &tiles);
}

}  // namespace tiletune
