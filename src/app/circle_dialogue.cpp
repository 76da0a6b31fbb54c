#include "app/circle_dialogue.h"

#include "app/answers.h"
#include "app/messages.h"

namespace tiletune {

int32_t CircleDialogue::AskCircleCount(int32_t last_floor) {
  return dialogue_.AskNumber(messages::kAskCircleCount,
                             [last_floor](int32_t count) { return RefuseCircleCount(count, last_floor); });
}

Circle CircleDialogue::AskCircle(int32_t number, int32_t last_floor) {
  // Each answer is checked as it is given, so only the wrong one is asked
  // again.
  Circle circle;
  circle.start_tile = dialogue_.AskNumber(messages::AskCircleStart(number),
                                          [last_floor](int32_t tile) { return RefuseStartTile(tile, last_floor); });
  circle.end_tile = dialogue_.AskNumber(messages::AskCircleEnd(number),
                                        [last_floor](int32_t tile) { return RefuseEndTile(tile, last_floor); });
  circle.bpm = dialogue_.AskBpm(messages::AskCircleBpm(number));
  return circle;
}

}  // namespace tiletune
