#include "app/circle_dialogue.h"

#include <optional>

#include "app/answers.h"
#include "app/run_report.h"

namespace tiletune {

int32_t CircleDialogue::AskCircleCount(int32_t last_floor) {
  const Messages& messages = dialogue_.messages();
  return dialogue_.AskNumber(messages[Text::kAskCircleCount], [&messages, last_floor](int32_t count) {
    return RefuseCircleCount(messages, count, last_floor);
  });
}

Circle CircleDialogue::AskCircle(int32_t number, int32_t last_floor, CircleLimits& limits) {
  // Each answer is checked as it is given, so only the wrong one is asked
  // again.
  const Messages& messages = dialogue_.messages();
  Circle circle;
  circle.start_tile = dialogue_.AskNumber(messages.AskCircleStart(number), [&messages, last_floor](int32_t tile) {
    return RefuseStartTile(messages, tile, last_floor);
  });
  circle.end_tile = dialogue_.AskNumber(messages.AskCircleEnd(number), [&messages, last_floor](int32_t tile) {
    return RefuseEndTile(messages, tile, last_floor);
  });
  if (!dialogue_.interactive()) {
    circle.bpm = dialogue_.AskBpm(messages.AskCircleBpm(number));
    return circle;
  }
  // A walk over the circle's tiles, made once, for the first BPM the
  // usual rules take.
  std::optional<double> smallest;
  circle.bpm = dialogue_.AskBpm(messages.AskCircleBpm(number), [&](double bpm) {
    if (!smallest) smallest = limits.SmallestBpm(circle.start_tile, circle.end_tile);
    return RefuseBpmBelow(messages, number, bpm, *smallest);
  });
  return circle;
}

std::optional<bool> CircleDialogue::AskRestoreBpm(const std::vector<SpeedTimeline::CircleAftermath>& aftermaths) {
  if (!dialogue_.interactive()) return std::nullopt;
  for (const auto& aftermath : aftermaths) dialogue_.Tell(RenderLine(dialogue_.messages(), CircleAftermathLine(aftermath)));
  return dialogue_.AskNumber(dialogue_.messages()[Text::kAskRestoreBpm]) == 1;
}

}  // namespace tiletune
