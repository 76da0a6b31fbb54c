#include "passes/tile_times.h"

#include <algorithm>
#include <cmath>

#include "level/member_keys.h"
#include "passes/speed/circle_speeds.h"

namespace tiletune {

namespace {

// Bits of TimingRecorder::other_timing(): the event's index, before the
// pass, and after it.
constexpr uint8_t kBefore = 1;
constexpr uint8_t kAfterShift = 4;

// The index in kOtherTimingEvents of the event `member` is, if any.
std::optional<size_t> OtherTimingEvent(std::string_view member) {
  // The cheap test first: few members name one at all.
  bool named = false;
  for (std::string_view type : kOtherTimingEvents) named = named || member.find(type) != std::string_view::npos;
  if (!named || IsDisabledEvent(member)) return std::nullopt;
  std::optional<std::string_view> type = OwnString(member, "eventType");
  for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
    if (type == kOtherTimingEvents[i]) return i;
  }
  return std::nullopt;
}

}  // namespace

void TimingRecorder::OnLetterTiles(std::string_view letters) {
  path_.AddLetters(letters);
  pass_.OnLetterTiles(letters);
}

void TimingRecorder::OnAngleTiles(std::span<const double> headings) {
  path_.AddHeadings(headings);
  pass_.OnAngleTiles(headings);
}

void TimingRecorder::OnAngleList(ChunkedList<double>&& headings) {
  for (size_t k = 0; k < headings.chunk_count(); ++k) path_.AddHeadings(headings.chunk(k));
  pass_.OnAngleList(std::move(headings));
}

void TimingRecorder::StartMembers() {
  members_started_ = true;
  reversals_.emplace(path_.size());
  other_timing_.assign(path_.size() + 1, 0);
}

std::optional<int32_t> TimingRecorder::OnActionMember(const ActionMember& member) {
  std::optional<int32_t> raised = pass_.OnActionMember(member);
  if (!member.floor) return raised;
  if (!members_started_) StartMembers();
  if (IsReversalEvent(member.text)) reversals_->Add(*member.floor);
  if (std::optional<size_t> event = OtherTimingEvent(member.text)) {
    auto mark = [&](int64_t floor, uint8_t bit) {
      if (floor >= 0 && floor < static_cast<int64_t>(other_timing_.size())) other_timing_[floor] |= bit;
    };
    mark(*member.floor, static_cast<uint8_t>(kBefore << *event));
    mark(raised.value_or(*member.floor), static_cast<uint8_t>(kBefore << (kAfterShift + *event)));
  }
  return raised;
}

std::vector<bool> TimingRecorder::ClockwiseMap() const {
  if (!reversals_) return ReversalFloors(path_.size()).ClockwiseMap();
  return reversals_->ClockwiseMap();
}

TileTimes::TileTimes(const TimingRecorder& recorder, const SpeedTimeline& timeline, bool midspin_pairs)
    : travels_(CircleSpeeds::PathTravels(recorder.path(), recorder.ClockwiseMap())),
      marks_(travels_.size(), 0),
      other_(recorder.other_timing()),
      timeline_(timeline) {
  const TilePath& path = recorder.path();
  other_.resize(path.size() + 1, 0);
  int32_t last_circle_floor = path.LastCircleFloor();
  for (size_t k = 0; k < path.size(); ++k) {
    if (path.tile(k) == '!') {
      // A circle that starts on a midspin gives it a travel of its own;
      // on the whole path it has none.
      marks_[k] = TileTime::kMidspin;
      travels_[k] = 0;
      if (midspin_pairs) {
        marks_[k] |= TileTime::kPair;
        if (k > 0) marks_[k - 1] |= TileTime::kPair;
      }
    } else if (static_cast<int64_t>(k) >= last_circle_floor) {
      marks_[k] = TileTime::kLastTile;
    }
  }
  for (size_t floor = 0; floor < other_.size(); ++floor) {
    uint8_t before = other_[floor] & ((1u << kAfterShift) - 1);
    if (before != 0) ++other_timing_tiles_;
    other_timing_kinds_ |= before;
  }
}

void TileTimes::ForEach(const std::function<void(const TileTime&)>& visit) const {
  auto duration = [](double travel, const Bpm& bpm) -> std::optional<double> {
    if (travel == 0) return 0.0;  // a midspin, whatever the speed
    if (std::isnan(travel) || !bpm || !(*bpm > 0)) return std::nullopt;
    // A BPM near the smallest number makes the duration pass the largest:
    // no time is known there, and "inf" is no number a CSV can hold.
    double ms = travel / 180 * 60000 / *bpm;
    return std::isfinite(ms) ? std::optional<double>(ms) : std::nullopt;
  };
  auto add = [](const std::optional<double>& reached, const std::optional<double>& ms) -> std::optional<double> {
    if (!reached || !ms || !std::isfinite(*reached + *ms)) return std::nullopt;
    return *reached + *ms;
  };
  Bpm before, after;
  // Milliseconds from floor 1, while known.
  std::optional<double> reached_before = 0.0, reached_after = 0.0;
  TileTime time;
  size_t k = 0;  // the next floor to visit, less 1
  // Visits the floors below `end` (less 1) at the BPMs in force.
  auto visit_up_to = [&](size_t end) {
    for (; k < end; ++k) {
      auto floor = static_cast<int32_t>(k + 1);
      time.floor = floor;
      time.travel = std::isnan(travels_[k]) ? std::nullopt : std::optional<double>(travels_[k]);
      time.bpm_before = before;
      time.bpm_after = after;
      time.marks = marks_[k];
      if (!before || !after) time.marks |= TileTime::kUnknownBpm;
      uint8_t other = other_[k + 1];
      for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
        if ((other >> i | other >> (kAfterShift + i)) & 1) time.marks |= TileTime::OtherTiming(i);
      }
      std::optional<double> modelled_before = duration(travels_[k], before);
      std::optional<double> modelled_after = duration(travels_[k], after);
      time.ms_before = (other & ((1u << kAfterShift) - 1)) != 0 ? std::nullopt : modelled_before;
      time.ms_after = (other >> kAfterShift) != 0 || (marks_[k] & TileTime::kPair) ? std::nullopt : modelled_after;
      time.reached_before = reached_before ? std::optional<double>(*reached_before / 1000) : std::nullopt;
      time.reached_after = reached_after ? std::optional<double>(*reached_after / 1000) : std::nullopt;
      visit(time);
      // A pair tile's time after carries on from its duration before the
      // pass; a tile of another timing event's from its travel alone.
      std::optional<double> carried_after = (marks_[k] & TileTime::kPair) ? modelled_before : modelled_after;
      reached_before = add(reached_before, modelled_before);
      reached_after = add(reached_after, carried_after);
    }
  };
  // The points start at floor 0; each holds from its floor on.
  timeline_.ForEachPoint([&](const SpeedTimeline::Point& point) {
    visit_up_to(std::min(static_cast<size_t>(std::max(point.floor, 1)) - 1, travels_.size()));
    before = point.before;
    after = point.after;
  });
  visit_up_to(travels_.size());
}

}  // namespace tiletune
