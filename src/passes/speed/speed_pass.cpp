#include "passes/speed/speed_pass.h"

#include <algorithm>

#include "level/find_pair.h"
#include "level/member_keys.h"
#include "passes/speed/rotation_map.h"

namespace tiletune {

std::optional<int32_t> SpeedPass::OnActionMember(const ActionMember& member) {
  // A reversal is any event that holds "Tw" (a Twirl), anywhere in it.
  if (member.floor && FindPair(member.text, 'T', 'w') != std::string_view::npos) {
    if (!reversals_) reversals_.emplace(path_.size());
    reversals_->Add(*member.floor);
  }
  // The cheap test first: few members name a BPM at all.
  if (member.floor && member.text.find("Bpm") != std::string_view::npos &&
      OwnString(member.text, "speedType") == "Bpm") {
    bpm_floors_.push_back(*member.floor);
  }
  return std::nullopt;
}

void SpeedPass::OnActionsEnd(EventLineSink& out) {
  if (!reversals_) reversals_.emplace(path_.size());
  std::vector<bool> clockwise = reversals_->ClockwiseMap();
  int32_t last_floor = path_.LastCircleFloor();
  int32_t count = circles_.AskCircleCount(last_floor);
  speeds_.ResetStepCounters();
  // Counted from 0 so that the last of 2147483647 circles does not step the
  // counter past the 32-bit range.
  for (int32_t c = 0; c < count; ++c) {
    Circle circle = circles_.AskCircle(c + 1, last_floor);
    // A circle's lines go out before the next circle is asked for.
    int64_t events = speeds_.WriteEvents(circle, c + 1, path_, clockwise, out, changes_);
    if (circle.start_tile <= circle.end_tile) covered_.push_back(circle);
    ++circles_asked_;
    events_written_ += events;
    if (circle_reports_.size() < kReportedCircles) circle_reports_.push_back({circle, events});
  }
  floors_with_earlier_bpm_ += CountCoveredBpmFloors();
}

int64_t SpeedPass::CountCoveredBpmFloors() {
  std::sort(bpm_floors_.begin(), bpm_floors_.end());
  bpm_floors_.erase(std::unique(bpm_floors_.begin(), bpm_floors_.end()), bpm_floors_.end());
  std::sort(covered_.begin(), covered_.end(),
            [](const Circle& a, const Circle& b) { return a.start_tile < b.start_tile; });
  int64_t count = 0;
  int64_t counted_up_to = 0;  // floors up to here are counted already
  for (const Circle& circle : covered_) {
    int64_t from = std::max<int64_t>(circle.start_tile, counted_up_to + 1);
    if (from > circle.end_tile) continue;
    auto first = std::lower_bound(bpm_floors_.begin(), bpm_floors_.end(), from);
    auto last = std::upper_bound(bpm_floors_.begin(), bpm_floors_.end(), circle.end_tile);
    count += last - first;
    counted_up_to = circle.end_tile;
  }
  covered_.clear();
  return count;
}

}  // namespace tiletune
