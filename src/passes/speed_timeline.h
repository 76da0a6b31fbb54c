// The level's speed by floor: the BPM in force on each floor before a pass
// and after it. A speed event stays in force until the next one, so an
// event a pass writes can change floors far from where it stands: the last
// BPM a magic circle sets holds after the circle, until the level's own
// next BPM event. The timeline lets the tool say so, end a circle at the
// level's own BPM, and draw both speeds.
//
// Floors are taken in ascending order and, within a floor, the level's own
// events in the order they stand in the actions array, then the events the
// pass inserted, as they stand in the output. A "SetSpeed" member of speed
// type "Bpm" (or none) sets the BPM to its "beatsPerMinute"; of type
// "Multiplier", multiplies the BPM in force by its "bpmMultiplier"; one
// whose own "active" is false counts for nothing, as it does in the game.
// The start is the settings' own "bpm".
//
// Only the speed events are kept, never a value per floor: the figures of
// a floor are worked out when asked.
#ifndef TILETUNE_PASSES_SPEED_TIMELINE_H_
#define TILETUNE_PASSES_SPEED_TIMELINE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/chunked_list.h"
#include "level/level_pass.h"
#include "level/speed_event.h"

namespace tiletune {

// A BPM, or nothing where it cannot be known: before the level's first BPM
// event when its settings have no usable "bpm", and where the level's
// multipliers take it beyond the largest number or below the smallest (a
// product of two numbers other than 0 that comes out as 0), up to its next
// BPM event.
using Bpm = std::optional<double>;

// Whether two BPMs are the same speed. The events a pass writes carry six
// decimals, and a pair of multipliers such as 0.05 and 20 may not give
// back the last bit of the BPM they enclose: neither is a change anyone
// can hear.
bool SameSpeed(double a, double b);

// Whether `member` (an object of the actions array) is disabled: its own
// "active" is false. The game skips such an event.
bool IsDisabledEvent(std::string_view member);

class SpeedTimeline {
 public:
  enum class Change : uint8_t { kSetBpm, kMultiply };

  // The BPM before and after the pass on a floor where either changes.
  struct Point {
    int32_t floor;
    Bpm before;
    Bpm after;
  };

  // How the speeds of a stretch of changed floors compare: the level's
  // own multipliers may take both speeds elsewhere further on, so the
  // first pair may not hold for every floor counted.
  enum class Spread : uint8_t {
    kOneSpeed,    // every floor counted runs at `after` where it ran at `before`
    kSameRatio,   // the speeds vary, but each floor runs after/before times as fast
    kVaried,      // neither
  };

  // What a circle changes beyond its end: from `floor` (the one after its
  // last tile) on, `floors` floors run at other speeds than the level did,
  // up to where the two agree again, another circle begins or the path
  // ends; the first of them at `after` where the level ran at `before`.
  struct CircleAftermath {
    int32_t circle;
    int32_t floor;
    double before;
    double after;
    int64_t floors;
    Spread spread = Spread::kOneSpeed;
  };

  // The first floor outside the midspin tiles and the tiles before them
  // whose BPM the midspin pass changed, and how many such floors there are.
  struct MidspinAftermath {
    int32_t floor;
    Bpm before;
    Bpm after;
    int64_t floors;
    Spread spread = Spread::kOneSpeed;
  };

  // The level's starting BPM, when its settings have a usable one.
  void SetStartBpm(double bpm);
  const Bpm& start_bpm() const { return start_bpm_; }
  // The floors of the path are 0 (the start tile) to `last_floor`.
  void SetLastFloor(int32_t last_floor) { last_floor_ = last_floor; }
  int32_t last_floor() const { return last_floor_; }

  // A member of the actions array, in array order, and whether the pass
  // wrote it one floor up.
  void AddLevelMember(const ActionMember& member, bool raised) {
    AddLevelMember(member, ReadSpeedEvent(member), raised);
  }
  // The same, for a pass that has read the member's speed event itself.
  // Most members set no speed: they cost no call (on the 9 MB letter level
  // 0.7M instructions of the speed pass's 50.1M).
  void AddLevelMember(const ActionMember& member, const SpeedEventText& speed, bool raised) {
    if (!speed.number.empty()) AddSpeedEvent(member, speed, raised);
  }
  // An event the pass inserted, in output order. Of a circle's events,
  // the floors outside circles need only the last: a pass may tell that
  // one alone, and then only those floors are accounted for.
  void AddInserted(int32_t floor, Change change, double value);
  // Forgets every inserted event: a pass that weighed one way of writing
  // its events and chose another.
  void ClearInserted();
  // The level's own events told as moved so far.
  size_t moved_count() const { return moved_.events.size(); }
  // Tells again as left on their floors the moved events marked in
  // `stays` (one mark a moved event, in the order told), as a pass that
  // moves fewer of them would have told them.
  void LeaveOnTheirFloors(const std::vector<bool>& stays);
  // A circle of the speed pass, with no tiles when end < start.
  void AddCircle(int32_t number, int32_t start, int32_t end);

  // The BPM on `floor` before the pass, after the level's own events on it.
  Bpm BpmBefore(int32_t floor) const;
  // Whether the level's own events left on `floor` include one that sets
  // the BPM (not one that multiplies it).
  bool SetsOwnBpmOn(int32_t floor) const;
  // Whether `floor` lies inside some circle.
  bool InsideCircle(int32_t floor) const;
  // The circles whose last BPM changes the level beyond their end, in
  // circle order. Needs a known start BPM or a BPM event before each end.
  std::vector<CircleAftermath> CircleAftermaths() const;
  // For the midspin pass: floors other than each midspin tile and the one
  // before it whose BPM changed, or nothing.
  std::optional<MidspinAftermath> FindMidspinAftermath(const std::vector<int32_t>& midspin_floors) const;

  // Calls `visit` for floor 0 and then for every floor up to the last where
  // the BPM before or after the pass changes, in ascending order. Every
  // point is true only when every event was kept; otherwise the floors
  // inside circles are left out of the account.
  void ForEachPoint(const std::function<void(const Point&)>& visit) const;

 private:
  // AddLevelMember's work for a member with a number.
  void AddSpeedEvent(const ActionMember& member, const SpeedEventText& speed, bool raised);
  // A number other than the last one read: its value, noted as the last.
  // Apart from AddSpeedEvent, which most often meets the last number
  // again and is lighter without it: the midspin pass on the 9 MB letter
  // level ran 44.39M instructions with it inside, 44.31M apart; the speed
  // pass without circles 43.52M and 43.44M (callgrind).
  bool ReadNewNumber(std::string_view number, double* value);
  // 16 bytes, as a level may hold hundreds of thousands of them.
  struct Event {
    int32_t floor;
    uint32_t tag;  // the order it takes effect in within its floor, times 2, plus 1 for a multiplier
    double value;
    bool multiplies() const { return (tag & 1) != 0; }
  };
  // Sorted events seen as they stand before or after the pass: the
  // level's own, those the pass moved (their floor raised by `raise`), and
  // after the pass the inserted ones. No list is copied to make a view.
  struct View {
    const ChunkedList<Event>* lists[3];
    int32_t raise[3];
    size_t count;
  };

  // ForEachPoint, for any callable. With `skip_agreeing`, stretches where
  // the BPM before and after the pass are the very same number and only
  // the level's own events act (alike on both) are passed over without
  // their points, whose speeds agree.
  template <bool skip_agreeing = false, typename Visit>
  void WalkPoints(Visit&& visit) const;
  View Before() const;
  View After() const;
  void Sort() const;
  static Bpm BpmAt(const View& view, const Bpm& start, int32_t floor);
  // Walks a view's events floor by floor, from a floor on.
  class Cursor {
   public:
    Cursor(const View& view, int64_t from);
    // From the event after the one of `floor` whose order is `after_tag`
    // (from `floor` itself when none is given).
    Cursor(const View& view, int64_t floor, std::optional<uint32_t> after_tag);
    // The floor of the next events, or INT64_MAX when none is left.
    int64_t NextFloor() const { return next_floor_; }
    // The events of that floor, in the order they take effect; valid
    // until the next call.
    const std::vector<const Event*>& TakeFloor();
    void ApplyFloor(Bpm& bpm);
    // The floor of list `l`'s next event, INT64_MAX past its end.
    int64_t HeadFloor(size_t l) const { return l < view_.count ? head_floor_[l] : INT64_MAX; }
    // Takes the events of the view's first list on floors below `floor`,
    // applying them to `bpm`, as ApplyFloor would while no other list has
    // an event there. Returns where that list then stands.
    size_t ApplyFirstListBelow(int64_t floor, Bpm& bpm);
    // Goes on from `at` in the first list, as another cursor over the same
    // list left it.
    void MoveFirstListTo(size_t at);

   private:
    // The next event of `floor` in the order they take effect, or null.
    const Event* TakeNext(int64_t floor);
    int64_t FindNextFloor() const;
    // Notes the floor and order of list `l`'s next event.
    void ReadHead(size_t l);

    View view_;
    size_t at_[3] = {};
    // Each list's next event, its floor as the view raises it (INT64_MAX
    // past its end) and its order, kept beside the lists so that choosing
    // the next event reads no chunk: the midspin pass's weighing of the
    // 9 MB letter level ran 14.2M instructions reading the lists each time.
    int64_t head_floor_[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
    uint32_t head_tag_[3] = {};
    int64_t next_floor_ = INT64_MAX;
    std::vector<const Event*> events_;
  };
  static void Apply(const Event& event, Bpm& bpm);
  // The first circle that begins after `floor`, by start.
  int32_t NextCircleStart(int32_t floor) const;

  Bpm start_bpm_;
  int32_t last_floor_ = 0;
  uint32_t next_order_ = 0;
  // The last number read as a speed, and its value.
  std::string last_number_text_;
  double last_number_ = 0;
  // Events in the order they were told, sorted by floor and then order on
  // first use if they were not told in it (levels nearly always are).
  struct EventList {
    ChunkedList<Event> events;
    bool in_order = true;
    void Add(const Event& event) {
      // Each event takes effect after those told before it on its floor.
      if (!events.empty() && event.floor < events.back().floor) in_order = false;
      events.push_back(event);
    }
  };
  mutable EventList own_;       // the level's own events the pass left on their floor
  mutable EventList moved_;     // ... and those it moved up one floor, by their old floor
  mutable EventList inserted_;
  struct CircleSpan {
    int32_t number, start, end;
  };
  std::vector<CircleSpan> circles_;  // those with tiles, in circle order
  mutable bool sorted_ = false;
  mutable std::vector<CircleSpan> circles_by_start_;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_SPEED_TIMELINE_H_
