#include "passes/speed/speed_pass.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "level/find_pair.h"
#include "level/member_keys.h"
#include "level/speed_event.h"
#include "passes/speed/rotation_map.h"
#include "platform/number_text.h"

namespace tiletune {

std::optional<int32_t> SpeedPass::OnActionMember(const ActionMember& member) {
  if (!member.floor) return std::nullopt;
  const SpeedEventText speed = ReadSpeedEvent(member);
  timeline_.AddLevelMember(member, speed, false);
  if (IsReversalEvent(member.text)) {
    if (!reversals_) reversals_.emplace(path_.size());
    reversals_->Add(*member.floor);
  }
  // The cheap test first: few members name a BPM at all. Reading the speed
  // event may have told it already.
  bool sets_bpm = speed.speed_type != SpeedTypeRead::kUnread
                      ? speed.speed_type == SpeedTypeRead::kBpm
                      : member.text.find("Bpm") != std::string_view::npos && OwnString(member.text, "speedType") == "Bpm";
  if (sets_bpm) bpm_floors_.push_back(*member.floor);
  return std::nullopt;
}

namespace {

// The circles' limits on the path as it stands when they are asked for.
class PathLimits : public CircleLimits {
 public:
  PathLimits(const CircleSpeeds& speeds, const TilePath& path, const std::vector<bool>& clockwise)
      : speeds_(speeds), path_(path), clockwise_(clockwise) {}
  double SmallestBpm(int32_t start, int32_t end) override {
    return speeds_.SmallestCircleBpm(speeds_.SmallestTravel(Circle{start, end, 0}, path_, clockwise_));
  }

 private:
  const CircleSpeeds& speeds_;
  const TilePath& path_;
  const std::vector<bool>& clockwise_;
};

}  // namespace

void SpeedPass::OnActionsEnd(EventLineSink& out) {
  if (!reversals_) reversals_.emplace(path_.size());
  std::vector<bool> clockwise = reversals_->ClockwiseMap();
  int32_t last_floor = path_.LastCircleFloor();
  timeline_.SetLastFloor(static_cast<int32_t>(std::min<size_t>(path_.size(), INT32_MAX)));
  int32_t count = circles_.AskCircleCount(last_floor);
  speeds_.ResetStepCounters();
  InsertedEvents inserted(timeline_, changes_, options_.keep_every_event);
  PathLimits limits(speeds_, path_, clockwise);
  const int64_t event_bound = EventBound(path_.size());
  // Counted from 0 so that the last of 2147483647 circles does not step the
  // counter past the 32-bit range.
  for (int32_t c = 0; c < count; ++c) {
    Circle circle = circles_.AskCircle(c + 1, last_floor, limits);
    // A circle writes at most one event a tile: only one that could pass
    // the bound is walked to count them before it is written.
    int64_t most = circle.start_tile <= circle.end_tile ? int64_t{circle.end_tile} - circle.start_tile + 1 : 0;
    if (events_written_ + most > event_bound) {
      int64_t events = events_written_ + speeds_.CountEvents(circle, path_, clockwise);
      if (events > event_bound) throw TooManyBpmEvents(c + 1, events, event_bound);
    }
    timeline_.AddCircle(c + 1, circle.start_tile, circle.end_tile);
    // A circle's lines go out before the next circle is asked for.
    // Told of every event only when someone listens to each; otherwise
    // the timeline hears the last, which is all it keeps.
    ChangeListener* told = inserted.wants_every_event() ? &inserted : nullptr;
    int64_t events = speeds_.WriteEvents(circle, c + 1, path_, clockwise, out, told);
    if (told == nullptr && events > 0) speeds_.TellLastEvent(c + 1, inserted);
    // An event written as 0.000000 would set a BPM of 0: the run ends
    // before the output is kept. (Checked as they are written, not with a
    // walk of its own before, which a source that cannot ask again needs
    // no more than this.)
    if (events > 0 && circle.bpm / 180.0 * speeds_.smallest_travel() < speeds_.smallest_bpm()) {
      throw CircleBpmTooSmall(c + 1, speeds_.SmallestCircleBpm(speeds_.smallest_travel()));
    }
    inserted.EndCircle();
    if (circle.start_tile <= circle.end_tile) {
      covered_.push_back(circle);
      circles_with_tiles_.push_back({c + 1, circle.start_tile, circle.end_tile});
    }
    ++circles_asked_;
    events_written_ += events;
    if (circle_reports_.size() < kReportedCircles) circle_reports_.push_back({circle, events});
  }
  floors_with_earlier_bpm_ += CountCoveredBpmFloors();
  FindOverlaps();
  aftermaths_ = timeline_.CircleAftermaths();
  RestoreBpm(out);
  // The restoring events take back what the circles changed.
  if (restore_events_ > 0) aftermaths_ = timeline_.CircleAftermaths();
}

void SpeedPass::RestoreBpm(EventLineSink& out) {
  if (circles_with_tiles_.empty()) return;
  if (!options_.restore_bpm) {
    if (aftermaths_.empty()) return;
    std::optional<bool> restore = circles_.AskRestoreBpm(aftermaths_);
    restore_asked_ = restore.has_value();
    if (!restore.value_or(false)) return;
  }
  // After every circle's own events, so that the question can come once,
  // after the last circle; each stands alone on its floor, as that floor
  // lies in no circle. Circles that end on one floor share its event: it
  // is written once, for the first of them.
  enum class Outcome : uint8_t { kWritten, kUnknown, kTooSmall };
  std::unordered_map<int32_t, Outcome> outcomes;
  for (const NumberedCircle& circle : circles_with_tiles_) {
    int32_t number = circle.number;
    int32_t floor = circle.end + 1;
    if (floor > timeline_.last_floor() || timeline_.InsideCircle(floor)) continue;
    auto [outcome, first] = outcomes.try_emplace(floor, Outcome::kWritten);
    if (first) {
      Bpm bpm = timeline_.BpmBefore(floor);
      // An event can set only a BPM its text shows: none below 0.000001.
      outcome->second = !bpm ? Outcome::kUnknown : *bpm < speeds_.smallest_bpm() ? Outcome::kTooSmall : Outcome::kWritten;
      if (outcome->second == Outcome::kWritten) {
        std::string_view text = speeds_.WriteBpmEvent(floor, *bpm, number, true, out, changes_);
        timeline_.AddInserted(floor, SpeedTimeline::Change::kSetBpm, ParseDouble(text).value_or(0));
        ++restore_events_;
      }
    }
    if (outcome->second == Outcome::kUnknown) ++unrestored_circles_;
    if (outcome->second == Outcome::kTooSmall) ++too_slow_to_restore_;
  }
}

void SpeedPass::InsertedEvents::OnChange(const LevelChange& change) {
  if (also_ != nullptr) also_->OnChange(change);
  if (keep_every_event_) {
    timeline_.AddInserted(change.floor, SpeedTimeline::Change::kSetBpm, ParseDouble(change.value).value_or(0));
    return;
  }
  // Parsing every event's text back would cost a large circle its time;
  // only the last one is wanted.
  last_pending_ = true;
  last_floor_ = change.floor;
  last_text_.assign(change.value);
}

void SpeedPass::InsertedEvents::EndCircle() {
  if (!last_pending_) return;
  timeline_.AddInserted(last_floor_, SpeedTimeline::Change::kSetBpm, ParseDouble(last_text_).value_or(0));
  last_pending_ = false;
}

void SpeedPass::FindOverlaps() {
  const std::vector<NumberedCircle>& circles = circles_with_tiles_;
  // Every pair but those where one ends before the other begins.
  std::vector<int32_t> ends;
  ends.reserve(circles.size());
  for (const NumberedCircle& circle : circles) ends.push_back(circle.end);
  std::sort(ends.begin(), ends.end());
  auto n = static_cast<int64_t>(circles.size());
  int64_t apart = 0;
  for (const NumberedCircle& circle : circles) {
    apart += std::lower_bound(ends.begin(), ends.end(), circle.start) - ends.begin();
  }
  overlap_count_ = n * (n - 1) / 2 - apart;
  if (overlap_count_ == 0) return;
  // The first pairs, by a sweep over the circles by their first floor that
  // keeps only those still open: thousands of circles cost no more than
  // sorting them.
  std::vector<NumberedCircle> by_start = circles;
  std::stable_sort(by_start.begin(), by_start.end(),
                   [](const NumberedCircle& a, const NumberedCircle& b) { return a.start < b.start; });
  std::multimap<int32_t, const NumberedCircle*> open;  // by last floor
  for (const NumberedCircle& circle : by_start) {
    open.erase(open.begin(), open.lower_bound(circle.start));
    for (const auto& [end, other] : open) {
      if (overlaps_.size() == kReportedCircles) break;
      const NumberedCircle& earlier = other->number < circle.number ? *other : circle;
      const NumberedCircle& later = other->number < circle.number ? circle : *other;
      overlaps_.push_back({earlier.number, later.number, std::max(earlier.start, later.start),
                           std::min(earlier.end, later.end)});
    }
    if (overlaps_.size() == kReportedCircles) break;
    open.emplace(circle.end, &circle);
  }
  std::sort(overlaps_.begin(), overlaps_.end(), [](const CircleOverlap& a, const CircleOverlap& b) {
    return a.later != b.later ? a.later < b.later : a.earlier < b.earlier;
  });
}

int64_t SpeedPass::CountCoveredBpmFloors() {
  // Without a circle nothing is covered, and the floors are not even
  // sorted (0.25M instructions of the speed pass without circles on the
  // 9 MB letter level, callgrind).
  if (covered_.empty()) return 0;
  // In file order, which is nearly always floor order.
  if (!std::is_sorted(bpm_floors_.begin(), bpm_floors_.end())) std::sort(bpm_floors_.begin(), bpm_floors_.end());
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
