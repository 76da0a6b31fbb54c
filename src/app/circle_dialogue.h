// The magic circles as the person at the console (or a script) gives them:
// the speed pass's questions, asked through the dialogue.
#ifndef TILETUNE_APP_CIRCLE_DIALOGUE_H_
#define TILETUNE_APP_CIRCLE_DIALOGUE_H_

#include "app/dialogue.h"
#include "passes/speed/circle_source.h"

namespace tiletune {

class CircleDialogue : public CircleSource {
 public:
  explicit CircleDialogue(Dialogue& dialogue) : dialogue_(dialogue) {}

  int32_t AskCircleCount(int32_t last_floor) override;
  Circle AskCircle(int32_t number, int32_t last_floor) override;
  // Only a person at a terminal is asked, once told what the circles
  // change: piped answers keep the meaning they have always had.
  std::optional<bool> AskRestoreBpm(const std::vector<SpeedTimeline::CircleAftermath>& aftermaths) override;

 private:
  Dialogue& dialogue_;
};

}  // namespace tiletune

#endif  // TILETUNE_APP_CIRCLE_DIALOGUE_H_
