#include "passes/speed/speed_pass.h"

#include "level/find_pair.h"
#include "passes/speed/rotation_map.h"

namespace tiletune {

std::optional<int32_t> SpeedPass::OnActionMember(const ActionMember& member) {
  // A reversal is any event that holds "Tw" (a Twirl), anywhere in it.
  if (member.floor && FindPair(member.text, 'T', 'w') != std::string_view::npos) {
    reversal_floors_.push_back(*member.floor);
  }
  return std::nullopt;
}

void SpeedPass::OnActionsEnd(EventLineSink& out) {
  std::vector<bool> clockwise = BuildClockwiseMap(reversal_floors_, path_.size());
  int32_t last_floor = path_.LastCircleFloor();
  int32_t count = circles_.AskCircleCount(last_floor);
  speeds_.ResetStepCounters();
  // Counted from 0 so that the last of 2147483647 circles does not step the
  // counter past the 32-bit range.
  for (int32_t c = 0; c < count; ++c) {
    Circle circle = circles_.AskCircle(c + 1, last_floor);
    // A circle's lines go out before the next circle is asked for.
    int64_t events = speeds_.WriteEvents(circle, path_, clockwise, out);
    ++circles_asked_;
    events_written_ += events;
    if (circle_reports_.size() < kReportedCircles) circle_reports_.push_back({circle, events});
  }
}

}  // namespace tiletune
