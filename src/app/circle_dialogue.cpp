#include "app/circle_dialogue.h"

#include "app/messages.h"

namespace tiletune {

int32_t CircleDialogue::AskCircleCount(int32_t /*last_floor*/) {
  return dialogue_.AskNumber(messages::kAskCircleCount);
}

Circle CircleDialogue::AskCircle(int32_t number, int32_t last_floor) {
  for (;;) {
    Circle circle;
    circle.start_tile = dialogue_.AskNumber(messages::AskCircleStart(number));
    circle.end_tile = dialogue_.AskNumber(messages::AskCircleEnd(number));
    circle.bpm = dialogue_.AskNumber(messages::AskCircleBpm(number));
    if (circle.start_tile > circle.end_tile) return circle;
    if (circle.start_tile >= 1 && circle.end_tile <= last_floor) return circle;
    dialogue_.Tell(last_floor < 1 ? messages::kNoCircleFloors : messages::CircleOutsidePath(last_floor));
  }
}

}  // namespace tiletune
