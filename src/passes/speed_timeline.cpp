#include "passes/speed_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "level/member_keys.h"
#include "level/speed_event.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

// Inserted events take effect after every event of the level on their
// floor.
constexpr uint32_t kInsertedOrder = uint32_t{1} << 30;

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

namespace {

// Follows the pairs of speeds (before, after) of the floors a stretch
// counts, to tell whether its first pair speaks for all of them.
class SpreadOfSpeeds {
 public:
  void Add(double before, double after) {
    if (!counted_) {
      counted_ = true;
      first_before_ = before;
      first_after_ = after;
      return;
    }
    if (SameSpeed(before, first_before_) && SameSpeed(after, first_after_)) return;
    if (spread_ == SpeedTimeline::Spread::kOneSpeed) spread_ = SpeedTimeline::Spread::kSameRatio;
    // after / before == first_after / first_before, without dividing by a
    // BPM of 0.
    if (!SameSpeed(after * first_before_, first_after_ * before)) spread_ = SpeedTimeline::Spread::kVaried;
  }
  SpeedTimeline::Spread spread() const { return spread_; }

 private:
  bool counted_ = false;
  double first_before_ = 0;
  double first_after_ = 0;
  SpeedTimeline::Spread spread_ = SpeedTimeline::Spread::kOneSpeed;
};

}  // namespace

void SpeedTimeline::SetStartBpm(double bpm) {
  if (std::isfinite(bpm) && bpm > 0) start_bpm_ = bpm;
}

void SpeedTimeline::AddSpeedEvent(const ActionMember& member, const SpeedEventText& speed, bool raised) {
  // Levels repeat a few numbers (a BPM, a multiplier of 2) many times: one
  // read before is neither checked nor read again (the check skipped too
  // took the speed pass without circles on the 9 MB letter level from
  // 46.9M to 46.4M instructions, callgrind).
  double value = last_number_;
  if (speed.number != last_number_text_ && !ReadNewNumber(speed.number, &value)) return;
  Event event{*member.floor, next_order_++ << 1 | (speed.multiplies ? 1u : 0u), value};
  (raised ? moved_ : own_).Add(event);
  sorted_ = false;
}

bool SpeedTimeline::ReadNewNumber(std::string_view number, double* value) {
  // Without its number an event sets nothing the tool could know.
  if (!IsJsonNumber(number)) return false;
  std::optional<double> read = ParseDouble(number);
  if (!read) return false;
  last_number_text_.assign(number);
  last_number_ = *read;
  *value = *read;
  return true;
}

void SpeedTimeline::AddInserted(int32_t floor, Change change, double value) {
  auto order = kInsertedOrder + static_cast<uint32_t>(inserted_.events.size());
  inserted_.Add({floor, order << 1 | (change == Change::kMultiply ? 1u : 0u), value});
  sorted_ = false;
}

void SpeedTimeline::ClearInserted() {
  inserted_ = EventList();
  sorted_ = false;
}

void SpeedTimeline::LeaveOnTheirFloors(const std::vector<bool>& stays) {
  Sort();
  auto by_time = [](const Event& a, const Event& b) { return a.floor != b.floor ? a.floor < b.floor : a.tag < b.tag; };
  // The marks follow the order told, which is the order of the tags.
  std::vector<Event> moved(moved_.events.begin(), moved_.events.end());
  std::sort(moved.begin(), moved.end(), [](const Event& a, const Event& b) { return a.tag < b.tag; });
  std::vector<Event> staying;
  EventList still_moved;
  for (size_t k = 0; k < moved.size(); ++k) {
    if (stays[k]) {
      staying.push_back(moved[k]);
    } else {
      still_moved.Add(moved[k]);
    }
  }
  if (staying.empty()) return;
  std::sort(staying.begin(), staying.end(), by_time);
  // Merged in order, once: sorting the level's own events again cost the
  // midspin pass 4% more instructions on the benchmark's letter level
  // (callgrind, 138.3 million against 133.1). The level's events between
  // two that stay are copied a run at a time: one by one, they cost the
  // midspin pass on the 9 MB letter level 0.75M instructions more (callgrind).
  EventList own;
  const ChunkedList<Event>& events = own_.events;
  size_t copied = 0;
  for (const Event& stay : staying) {
    // The level's events up to the one it takes effect before.
    auto before = std::partition_point(events.begin() + static_cast<std::ptrdiff_t>(copied), events.end(),
                                       [&](const Event& event) { return !by_time(stay, event); });
    const auto upto = static_cast<size_t>(before - events.begin());
    own.events.append(events, copied, upto);
    own.events.push_back(stay);
    copied = upto;
  }
  own.events.append(events, copied, events.size());
  own_ = std::move(own);
  moved_ = std::move(still_moved);
  sorted_ = false;
}

bool SpeedTimeline::SetsOwnBpmOn(int32_t floor) const {
  Sort();
  auto first = std::partition_point(own_.events.begin(), own_.events.end(),
                                    [&](const Event& e) { return e.floor < floor; });
  for (auto it = first; it != own_.events.end() && it->floor == floor; ++it) {
    if (!it->multiplies()) return true;
  }
  return false;
}

void SpeedTimeline::AddCircle(int32_t number, int32_t start, int32_t end) {
  if (start <= end) circles_.push_back({number, start, end});
  sorted_ = false;
}

void SpeedTimeline::Sort() const {
  if (sorted_) return;
  auto by_time = [](const Event& a, const Event& b) { return a.floor != b.floor ? a.floor < b.floor : a.tag < b.tag; };
  // Noted as they were told: a look over hundreds of thousands of events
  // long out of the cache took 2% of the midspin pass on the benchmark's
  // letter level.
  for (EventList* list : {&own_, &moved_, &inserted_}) {
    if (!list->in_order) std::sort(list->events.begin(), list->events.end(), by_time);
    list->in_order = true;
  }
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

SpeedTimeline::View SpeedTimeline::Before() const {
  Sort();
  return {{&own_.events, &moved_.events, nullptr}, {0, 0, 0}, 2};
}

SpeedTimeline::View SpeedTimeline::After() const {
  Sort();
  return {{&own_.events, &moved_.events, &inserted_.events}, {0, 1, 0}, 3};
}

void SpeedTimeline::Apply(const Event& event, Bpm& bpm) {
  if (!event.multiplies()) {
    bpm = event.value;
    return;
  }
  if (!bpm) return;
  // Past the largest number (multipliers on a huge BPM) there is no speed
  // anyone can name, nor one an event could set; nor below the smallest,
  // where a product of two numbers other than 0 comes out as 0.
  double product = *bpm * event.value;
  bool underflow = product == 0 && *bpm != 0 && event.value != 0;
  bpm = std::isfinite(product) && !underflow ? Bpm(product) : Bpm();
}

Bpm SpeedTimeline::BpmAt(const View& view, const Bpm& start, int32_t floor) {
  // The last event up to `floor` that sets the BPM, in any list, and the
  // multipliers after it in the order they take effect.
  struct Place {
    int64_t floor = INT64_MIN;
    uint32_t tag = 0;
  } last_set;
  const Event* set = nullptr;
  for (size_t l = 0; l < view.count; ++l) {
    const ChunkedList<Event>& list = *view.lists[l];
    int64_t raise = view.raise[l];
    auto end = std::partition_point(list.begin(), list.end(), [&](const Event& e) { return e.floor + raise <= floor; });
    for (auto it = end; it != list.begin();) {
      --it;
      if (it->multiplies()) continue;
      Place here{it->floor + raise, it->tag};
      if (here.floor > last_set.floor || (here.floor == last_set.floor && here.tag > last_set.tag)) {
        last_set = here;
        set = &*it;
      }
      break;
    }
  }
  // Only the multipliers after it count, so the walk starts right behind
  // it: a floor may hold thousands of events (many circles ending on it),
  // and walking them for every floor asked about made many circles cost
  // the square of their number. Nothing before floor 0 takes effect.
  if (set == nullptr || set->floor < 0) {
    Bpm bpm = start;
    for (Cursor cursor(view, 0); cursor.NextFloor() <= floor;) cursor.ApplyFloor(bpm);
    return bpm;
  }
  Bpm bpm = set->value;
  for (Cursor cursor(view, last_set.floor, last_set.tag); cursor.NextFloor() <= floor;) cursor.ApplyFloor(bpm);
  return bpm;
}

SpeedTimeline::Cursor::Cursor(const View& view, int64_t from) : Cursor(view, from, std::nullopt) {}

SpeedTimeline::Cursor::Cursor(const View& view, int64_t floor, std::optional<uint32_t> after_tag) : view_(view) {
  for (size_t l = 0; l < view_.count; ++l) {
    int64_t raise = view_.raise[l];
    const ChunkedList<Event>& list = *view_.lists[l];
    auto before = [&](const Event& e) {
      int64_t at = e.floor + raise;
      return at < floor || (after_tag && at == floor && e.tag <= *after_tag);
    };
    at_[l] = static_cast<size_t>(std::partition_point(list.begin(), list.end(), before) - list.begin());
    ReadHead(l);
  }
  next_floor_ = FindNextFloor();
}

void SpeedTimeline::Cursor::ReadHead(size_t l) {
  const ChunkedList<Event>& list = *view_.lists[l];
  if (at_[l] == list.size()) {
    head_floor_[l] = INT64_MAX;
    return;
  }
  const Event& next = list[at_[l]];
  head_floor_[l] = next.floor + int64_t{view_.raise[l]};
  head_tag_[l] = next.tag;
}

int64_t SpeedTimeline::Cursor::FindNextFloor() const {
  int64_t floor = INT64_MAX;
  for (size_t l = 0; l < view_.count; ++l) floor = std::min(floor, head_floor_[l]);
  return floor;
}

const SpeedTimeline::Event* SpeedTimeline::Cursor::TakeNext(int64_t floor) {
  // The lists are each in order: the first event of the floor is the first
  // of one of them.
  size_t first = view_.count;
  for (size_t l = 0; l < view_.count; ++l) {
    if (head_floor_[l] != floor) continue;
    if (first == view_.count || head_tag_[l] < head_tag_[first]) first = l;
  }
  if (first == view_.count) return nullptr;
  const Event* event = &(*view_.lists[first])[at_[first]++];
  ReadHead(first);
  return event;
}

const std::vector<const SpeedTimeline::Event*>& SpeedTimeline::Cursor::TakeFloor() {
  events_.clear();
  while (const Event* event = TakeNext(next_floor_)) events_.push_back(event);
  next_floor_ = FindNextFloor();
  return events_;
}

size_t SpeedTimeline::Cursor::ApplyFirstListBelow(int64_t floor, Bpm& bpm) {
  const ChunkedList<Event>& list = *view_.lists[0];
  const int64_t raise = view_.raise[0];
  size_t at = at_[0];
  while (at < list.size() && list[at].floor + raise < floor) Apply(list[at++], bpm);
  MoveFirstListTo(at);
  return at;
}

void SpeedTimeline::Cursor::MoveFirstListTo(size_t at) {
  at_[0] = at;
  ReadHead(0);
  next_floor_ = FindNextFloor();
}

void SpeedTimeline::Cursor::ApplyFloor(Bpm& bpm) {
  while (const Event* event = TakeNext(next_floor_)) Apply(*event, bpm);
  next_floor_ = FindNextFloor();
}

Bpm SpeedTimeline::BpmBefore(int32_t floor) const { return BpmAt(Before(), start_bpm_, floor); }

bool SpeedTimeline::InsideCircle(int32_t floor) const {
  Sort();
  auto after = std::upper_bound(circles_by_start_.begin(), circles_by_start_.end(), floor,
                                [](int32_t f, const CircleSpan& c) { return f < c.start; });
  return after != circles_by_start_.begin() && (after - 1)->end >= floor;
}

int32_t SpeedTimeline::NextCircleStart(int32_t floor) const {
  Sort();
  auto after = std::upper_bound(circles_by_start_.begin(), circles_by_start_.end(), floor,
                                [](int32_t f, const CircleSpan& c) { return f < c.start; });
  return after == circles_by_start_.end() ? INT32_MAX : after->start;
}

std::vector<SpeedTimeline::CircleAftermath> SpeedTimeline::CircleAftermaths() const {
  const View before = Before();
  const View after = After();
  std::vector<CircleAftermath> found;
  // Circles that end on one floor change the same floors after it: worked
  // out once, or many such circles would cost the square of their number.
  std::unordered_map<int32_t, std::optional<CircleAftermath>> by_floor;
  for (const CircleSpan& circle : circles_) {
    if (circle.end >= last_floor_) continue;  // no floor after it
    int32_t floor = circle.end + 1;
    if (auto known = by_floor.find(floor); known != by_floor.end()) {
      if (known->second) {
        found.push_back(*known->second);
        found.back().circle = circle.number;
      }
      continue;
    }
    std::optional<CircleAftermath>& memo = by_floor[floor];
    if (InsideCircle(floor)) continue;
    Bpm was = BpmAt(before, start_bpm_, floor);
    Bpm is = BpmAt(after, start_bpm_, floor);
    if (!was || !is || SameSpeed(*was, *is)) continue;
    CircleAftermath aftermath{circle.number, floor, *was, *is, 0};
    SpreadOfSpeeds spread;
    spread.Add(*was, *is);
    // Up to the next circle, both run through the level's own events
    // alone; the first floor where they agree again ends the difference.
    int32_t limit = static_cast<int32_t>(std::min<int64_t>(last_floor_, int64_t{NextCircleStart(floor)} - 1));
    int64_t agreed_at = int64_t{limit} + 1;
    for (Cursor cursor(after, int64_t{floor} + 1); cursor.NextFloor() <= limit;) {
      int64_t at = cursor.NextFloor();
      // Outside circles the same events act on both.
      for (const Event* event : cursor.TakeFloor()) {
        Apply(*event, was);
        Apply(*event, is);
      }
      if (was && is && SameSpeed(*was, *is)) {
        agreed_at = at;
        break;
      }
      if (was && is) spread.Add(*was, *is);
    }
    aftermath.floors = agreed_at - floor;
    aftermath.spread = spread.spread();
    found.push_back(aftermath);
    memo = aftermath;
  }
  return found;
}

namespace {

// The same number to the bit (or both unknown): the same events then move
// both alike.
bool SameBits(const Bpm& a, const Bpm& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

}  // namespace

template <bool skip_agreeing, typename Visit>
void SpeedTimeline::WalkPoints(Visit&& visit) const {
  // The two views walked in step, floor by floor; events on no tile of the
  // path take no effect.
  const View before_view = Before();
  const View after_view = After();
  Cursor before(before_view, 0);
  Cursor after(after_view, 0);
  Bpm was = start_bpm_;
  Bpm is = start_bpm_;
  int32_t floor = 0;
  for (;;) {
    Bpm was_then = was;
    Bpm is_then = is;
    if (before.NextFloor() == floor) before.ApplyFloor(was);
    if (after.NextFloor() == floor) after.ApplyFloor(is);
    if (floor == 0 || was != was_then || is != is_then) visit(Point{floor, was, is});
    if constexpr (skip_agreeing) {
      // Both views list the level's own events first, unraised; up to the
      // next floor where a moved or an inserted event acts, only those
      // act, on both alike. The midspin pass's weighing of the 9 MB letter
      // level ran 9.7M instructions walking every floor with both views.
      if (SameBits(was, is) && before_view.raise[0] == 0 && after_view.raise[0] == 0 &&
          before_view.lists[0] == after_view.lists[0]) {
        int64_t differ = std::min({before.HeadFloor(1), before.HeadFloor(2), after.HeadFloor(1), after.HeadFloor(2),
                                   int64_t{last_floor_} + 1});
        after.MoveFirstListTo(before.ApplyFirstListBelow(differ, was));
        is = was;
      }
    }
    int64_t next = std::min(before.NextFloor(), after.NextFloor());
    if (next > last_floor_) return;
    floor = static_cast<int32_t>(next);
  }
}

void SpeedTimeline::ForEachPoint(const std::function<void(const Point&)>& visit) const { WalkPoints(visit); }

std::optional<SpeedTimeline::MidspinAftermath> SpeedTimeline::FindMidspinAftermath(
    const std::vector<int32_t>& midspin_floors) const {
  // The floors the pass means to change: each midspin tile and the one
  // before it.
  std::vector<int32_t> meant;
  meant.reserve(midspin_floors.size() * 2);
  for (int32_t floor : midspin_floors) {
    meant.push_back(floor - 1);
    meant.push_back(floor);
  }
  // A path's midspin floors come in order, and so then do these: sorted
  // only when they do not (the sort of sorted floors cost the midspin
  // pass's two weighings of the 9 MB letter level 0.31M instructions,
  // callgrind).
  if (!std::is_sorted(meant.begin(), meant.end())) std::sort(meant.begin(), meant.end());
  meant.erase(std::unique(meant.begin(), meant.end()), meant.end());
  // The stretches are asked about in ascending order: two places that only
  // move on count the meant floors of each, where two binary searches a
  // stretch took the midspin pass's two weighings of the 9 MB letter level
  // 0.61M instructions more (callgrind).
  size_t meant_from = 0;  // the first meant floor at or after the stretch's first
  size_t meant_to = 0;    // the first after its last
  auto meant_between = [&](int64_t from, int64_t to) {
    while (meant_from < meant.size() && meant[meant_from] < from) ++meant_from;
    if (meant_to < meant_from) meant_to = meant_from;
    while (meant_to < meant.size() && meant[meant_to] <= to) ++meant_to;
    return static_cast<int64_t>(meant_to - meant_from);
  };
  std::optional<MidspinAftermath> found;
  SpreadOfSpeeds spread;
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
    spread.Add(*open->before, *open->after);
  };
  // Taken inline: a level may change its speed on a third of its floors.
  WalkPoints</*skip_agreeing=*/true>([&](const Point& point) {
    close(int64_t{point.floor} - 1);
    open = point;
  });
  close(last_floor_);
  if (found) found->spread = spread.spread();
  return found;
}

}  // namespace tiletune
