#include "passes/speed_timeline.h"

#include <algorithm>
#include <cmath>

#include "level/member_keys.h"

namespace tiletune {

namespace {

// Inserted events take effect after every event of the level on their
// floor.
constexpr int64_t kInsertedOrder = int64_t{1} << 40;

bool Earlier(int32_t floor, int64_t order, int32_t other_floor, int64_t other_order) {
  return floor != other_floor ? floor < other_floor : order < other_order;
}

}  // namespace

bool SameSpeed(double a, double b) {
  // Half a unit of the sixth decimal, or the bits a product loses.
  return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool IsDisabledEvent(std::string_view member) {
  // The cheap test first: few members hold a "false" at all.
  if (member.find("false") == std::string_view::npos) return false;
  return OwnValue(member, "active") == "false";
}

void SpeedTimeline::SetStartBpm(double bpm) {
  if (std::isfinite(bpm) && bpm > 0) start_bpm_ = bpm;
}

void SpeedTimeline::AddLevelMember(const ActionMember& member, int32_t floor, int32_t written_floor) {
  // The cheap test first: most members set no speed.
  if (member.text.find("SetSpeed") == std::string_view::npos) return;
  if (OwnString(member.text, "eventType") != "SetSpeed" || IsDisabledEvent(member.text)) return;
  std::optional<std::string_view> type = OwnString(member.text, "speedType");
  Change change;
  std::optional<double> value;
  if (!type || *type == "Bpm") {
    change = Change::kSetBpm;
    value = OwnNumber(member.text, "beatsPerMinute");
  } else if (*type == "Multiplier") {
    change = Change::kMultiply;
    value = OwnNumber(member.text, "bpmMultiplier");
  } else {
    return;
  }
  // Without its number an event sets nothing the tool could know.
  if (!value) return;
  auto order = static_cast<int64_t>(own_before_.size());
  own_before_.push_back({floor, change, *value, order});
  own_after_.push_back({written_floor, change, *value, order});
  sorted_ = false;
}

void SpeedTimeline::AddInserted(int32_t floor, Change change, double value, int32_t circle) {
  Event event{floor, change, value, kInsertedOrder + static_cast<int64_t>(inserted_.size())};
  // A circle's events ascend by floor, so beyond it only its last counts.
  if (!keep_every_event_ && circle != 0 && circle == last_circle_inserted_ && !inserted_.empty()) {
    event.order = inserted_.back().order;
    inserted_.back() = event;
  } else {
    inserted_.push_back(event);
  }
  last_circle_inserted_ = circle;
  sorted_ = false;
}

void SpeedTimeline::AddCircle(int32_t number, int32_t start, int32_t end) {
  if (start <= end) circles_.push_back({number, start, end});
  last_circle_inserted_ = 0;
  sorted_ = false;
}

const std::vector<SpeedTimeline::Event>& SpeedTimeline::EventsBefore() const {
  if (!sorted_) {
    auto by_time = [](const Event& a, const Event& b) { return Earlier(a.floor, a.order, b.floor, b.order); };
    before_ = own_before_;
    std::sort(before_.begin(), before_.end(), by_time);
    after_ = own_after_;
    after_.insert(after_.end(), inserted_.begin(), inserted_.end());
    std::sort(after_.begin(), after_.end(), by_time);
    circles_by_start_ = circles_;
    std::sort(circles_by_start_.begin(), circles_by_start_.end(),
              [](const CircleSpan& a, const CircleSpan& b) { return a.start < b.start; });
    // Each end becomes the farthest end of the circles up to it, so one
    // look tells whether a floor lies inside any of them.
    for (size_t i = 1; i < circles_by_start_.size(); ++i) {
      circles_by_start_[i].end = std::max(circles_by_start_[i].end, circles_by_start_[i - 1].end);
    }
    sorted_ = true;
  }
  return before_;
}

const std::vector<SpeedTimeline::Event>& SpeedTimeline::EventsAfter() const {
  EventsBefore();
  return after_;
}

void SpeedTimeline::Apply(const Event& event, Bpm& bpm) {
  if (event.change == Change::kSetBpm) {
    bpm = event.value;
  } else if (bpm) {
    *bpm *= event.value;
  }
}

namespace {

// The BPM on `floor` after every event up to it: from the last one that
// sets the BPM (or the start), through the multipliers after it.
template <typename Events>
Bpm BpmAt(const Events& events, const Bpm& start, int32_t floor) {
  auto end = std::upper_bound(events.begin(), events.end(), floor,
                              [](int32_t f, const auto& event) { return f < event.floor; });
  auto from = end;
  while (from != events.begin() && (from - 1)->change != SpeedTimeline::Change::kSetBpm) --from;
  Bpm bpm = start;
  if (from != events.begin()) --from;
  for (auto it = from; it != end; ++it) {
    if (it->floor < 0) continue;
    if (it->change == SpeedTimeline::Change::kSetBpm) {
      bpm = it->value;
    } else if (bpm) {
      *bpm *= it->value;
    }
  }
  return bpm;
}

}  // namespace

Bpm SpeedTimeline::BpmBefore(int32_t floor) const { return BpmAt(EventsBefore(), start_bpm_, floor); }

bool SpeedTimeline::InsideCircle(int32_t floor) const {
  EventsBefore();
  auto after = std::upper_bound(circles_by_start_.begin(), circles_by_start_.end(), floor,
                                [](int32_t f, const CircleSpan& c) { return f < c.start; });
  return after != circles_by_start_.begin() && (after - 1)->end >= floor;
}

int32_t SpeedTimeline::NextCircleStart(int32_t floor) const {
  EventsBefore();
  auto after = std::upper_bound(circles_by_start_.begin(), circles_by_start_.end(), floor,
                                [](int32_t f, const CircleSpan& c) { return f < c.start; });
  return after == circles_by_start_.end() ? INT32_MAX : after->start;
}

std::vector<SpeedTimeline::CircleAftermath> SpeedTimeline::CircleAftermaths() const {
  const std::vector<Event>& before = EventsBefore();
  const std::vector<Event>& after = EventsAfter();
  std::vector<CircleAftermath> found;
  for (const CircleSpan& circle : circles_) {
    if (circle.end >= last_floor_) continue;  // no floor after it
    int32_t floor = circle.end + 1;
    if (InsideCircle(floor)) continue;
    Bpm was = BpmAt(before, start_bpm_, floor);
    Bpm is = BpmAt(after, start_bpm_, floor);
    if (!was || !is || SameSpeed(*was, *is)) continue;
    CircleAftermath aftermath{circle.number, floor, *was, *is, 0};
    // Up to the next circle, both run through the level's own events
    // alone; the first floor where they agree again ends the difference.
    int64_t limit = std::min<int64_t>(last_floor_, int64_t{NextCircleStart(floor)} - 1);
    auto by_floor = [](const Event& event, int64_t f) { return event.floor <= f; };
    auto b = std::partition_point(before.begin(), before.end(), [&](const Event& e) { return by_floor(e, floor); });
    auto a = std::partition_point(after.begin(), after.end(), [&](const Event& e) { return by_floor(e, floor); });
    int64_t agreed_at = limit + 1;
    while ((b != before.end() && b->floor <= limit) || (a != after.end() && a->floor <= limit)) {
      int32_t next = INT32_MAX;
      if (b != before.end()) next = std::min(next, b->floor);
      if (a != after.end()) next = std::min(next, a->floor);
      for (; b != before.end() && b->floor == next; ++b) Apply(*b, was);
      for (; a != after.end() && a->floor == next; ++a) Apply(*a, is);
      if (was && is && SameSpeed(*was, *is)) {
        agreed_at = next;
        break;
      }
    }
    aftermath.floors = agreed_at - floor;
    found.push_back(aftermath);
  }
  return found;
}

void SpeedTimeline::ForEachPoint(const std::function<void(const Point&)>& visit) const {
  const std::vector<Event>& before = EventsBefore();
  const std::vector<Event>& after = EventsAfter();
  auto b = before.begin();
  auto a = after.begin();
  Bpm was = start_bpm_;
  Bpm is = start_bpm_;
  // Events on no tile of the path take no effect.
  while (b != before.end() && b->floor < 0) ++b;
  while (a != after.end() && a->floor < 0) ++a;
  int32_t floor = 0;
  for (;;) {
    Bpm was_then = was;
    Bpm is_then = is;
    for (; b != before.end() && b->floor == floor; ++b) Apply(*b, was);
    for (; a != after.end() && a->floor == floor; ++a) Apply(*a, is);
    if (floor == 0 || was != was_then || is != is_then) visit({floor, was, is});
    int32_t next = INT32_MAX;
    if (b != before.end()) next = std::min(next, b->floor);
    if (a != after.end()) next = std::min(next, a->floor);
    if (next > last_floor_) return;
    floor = next;
  }
}

std::optional<SpeedTimeline::MidspinAftermath> SpeedTimeline::FindMidspinAftermath(
    const std::vector<int32_t>& midspin_floors) const {
  // The floors the pass means to change: each midspin tile and the one
  // before it.
  std::vector<int32_t> meant;
  for (int32_t floor : midspin_floors) {
    meant.push_back(floor - 1);
    meant.push_back(floor);
  }
  std::sort(meant.begin(), meant.end());
  meant.erase(std::unique(meant.begin(), meant.end()), meant.end());
  auto meant_between = [&](int64_t from, int64_t to) {
    return std::upper_bound(meant.begin(), meant.end(), to) - std::lower_bound(meant.begin(), meant.end(), from);
  };
  std::optional<MidspinAftermath> found;
  std::optional<Point> open;  // the point whose floors run up to the next one
  auto close = [&](int64_t to) {
    if (!open || !open->before || !open->after || SameSpeed(*open->before, *open->after)) return;
    int64_t from = open->floor;
    int64_t changed = (to - from + 1) - meant_between(from, to);
    if (changed <= 0) return;
    if (!found) {
      int64_t first = from;
      while (std::binary_search(meant.begin(), meant.end(), first)) ++first;
      found = MidspinAftermath{static_cast<int32_t>(first), open->before, open->after, 0};
    }
    found->floors += changed;
  };
  ForEachPoint([&](const Point& point) {
    close(int64_t{point.floor} - 1);
    open = point;
  });
  close(last_floor_);
  return found;
}

}  // namespace tiletune
