#include "passes/midspin/midspin_pass.h"

#include <algorithm>

#include "level/find_pair.h"
#include "level/level_error.h"
#include "level/member_keys.h"
#include "level/speed_event.h"
#include "passes/event_line.h"

namespace tiletune {

void MidspinPass::CountTiles(size_t count) {
  // Floors are 32-bit numbers; a path with more tiles than that cannot be
  // numbered, and counting on would overflow.
  if (!TileCountFits(tile_count_, count)) throw LevelError(LevelProblem::kTooManyTiles, "", 1);
  tile_count_ += static_cast<int32_t>(count);
}

MidspinPass::MidspinPass(ChangeListener* changes, Options options) : changes_(changes), options_(std::move(options)) {
  if (options_.timeline) {
    timeline_ = std::move(*options_.timeline);
    options_.timeline.reset();
    timeline_given_ = true;
  }
  if (options_.path) {
    // Decide counted the same path, and gives it only when it fits.
    tile_count_ = static_cast<int32_t>(options_.path->tile_count());
    path_ = options_.path->Figures();
    options_.path.reset();
    MarkNewMidspins();
    path_given_ = true;
  }
}

void MidspinPass::MarkNewMidspins() {
  const std::vector<int32_t>& floors = path_.midspin_floors();
  for (size_t k = marked_midspins_; k < floors.size(); ++k) {
    auto floor = static_cast<size_t>(floors[k]);
    if (is_midspin_.size() <= floor) is_midspin_.resize(floor * 2 + 1);
    is_midspin_[floor] = 1;
    if (near_midspin_.size() <= floor) near_midspin_.resize(floor * 2 + 1);
    near_midspin_[floor] = 1;
    if (floor > 0) near_midspin_[floor - 1] = 1;
  }
  marked_midspins_ = floors.size();
}

void MidspinPass::OnLetterTiles(std::string_view letters) {
  if (path_given_) return;
  CountTiles(letters.size());
  path_.OnLetterTiles(letters);
  MarkNewMidspins();
}

void MidspinPass::OnAngleTiles(std::span<const double> headings) {
  if (path_given_) return;
  CountTiles(headings.size());
  path_.OnAngleTiles(headings);
  MarkNewMidspins();
}

std::optional<int32_t> MidspinPass::OnActionMember(const ActionMember& member) {
  int64_t moved_speed_events = moved_speed_events_;
  std::optional<int32_t> raised = RaisedFloor(member);
  if (member.floor && !timeline_given_) {
    size_t moved = timeline_.moved_count();
    timeline_.AddLevelMember(member, raised.has_value());
    // Told for the look, which hands its events on to a copy that may
    // keep the speed.
    if (timeline_.moved_count() > moved) moved_stays_when_kept_.push_back(moved_speed_events_ > moved_speed_events);
  }
  return raised;
}

std::optional<int32_t> MidspinPass::RaisedFloor(const ActionMember& member) {
  // The cheap test first: most members are on no floor near a midspin.
  if (!member.floor) return std::nullopt;
  int64_t floor = *member.floor;
  // An earlier run's pairs are the copy's to find: the look refuses nothing
  // (reading their multipliers there too cost the midspin pass 2.4% more
  // instructions on the benchmark's letter level, 92.1 million against 89.9).
  if (!looking_ && (IsMidspinFloor(floor) || IsMidspinFloor(floor + 1))) NoteEarlierPair(member);
  if (!IsMidspinFloor(floor + 1)) return std::nullopt;
  if (FindPair(member.text, 'a', 'n', member.after_floor) == std::string_view::npos) return std::nullopt;
  std::string_view type = OwnEventType(member.text, member.floor_first ? member.after_floor : std::string_view::npos);
  if (type == "SetSpeed") {
    // A speed event is the level's timing: kept where it stands when the
    // level's speed must be kept, and counted, as moving one may force that.
    if (options_.keep_speed) {
      ++kept_speed_events_;
      return std::nullopt;
    }
    ++moved_speed_events_;
  }
  ++moved_events_;
  if (changes_ != nullptr) changes_->OnChange({LevelChange::Kind::kMoved, *member.floor, *member.floor + 1, type, "", 0});
  return *member.floor + 1;
}

void MidspinPass::NoteEarlierPair(const ActionMember& member) {
  // The cheap test first: few members hold a "bpmMultiplier" at all, and
  // reading a member's own keys goes byte by byte (it took 7% of the pass's
  // user time on the benchmark's letter level without this test).
  if (FindPair(member.text, 'm', 'M') == std::string_view::npos) return;
  // Where levels write it, the multiplier is read without a walk over the
  // member's keys.
  std::optional<std::string_view> usual = UsualMultiplierText(member);
  std::optional<double> multiplier = usual ? NumberValue(*usual) : OwnNumber(member.text, "bpmMultiplier");
  if (!multiplier) return;
  int32_t floor = *member.floor;
  if (*multiplier == 20 && IsMidspinFloor(floor)) sped_up_midspins_.push_back(floor);
  if (*multiplier == 0.05 && IsMidspinFloor(int64_t{floor} + 1)) slowed_before_midspins_.push_back(floor + 1);
}

std::vector<MidspinPass::PairEvent> MidspinPass::PlanPairs() const {
  // The floor before a midspin tile is slowed down, the midspin tile sped
  // up by as much; a midspin tile that sets its own BPM needs no speeding
  // up when the speed is kept, and a 20 after it would multiply the rest
  // of the level.
  std::vector<PairEvent> events;
  events.reserve(midspin_floors().size() * 2);
  for (int32_t floor : midspin_floors()) {
    events.push_back({floor - 1, false});
    if (!options_.keep_speed || !timeline_.SetsOwnBpmOn(floor)) events.push_back({floor, true});
  }
  return events;
}

std::vector<MidspinPass::PairEvent> MidspinPass::ChoosePairs() {
  auto tell_timeline = [this](const std::vector<PairEvent>& events) {
    for (const PairEvent& event : events) {
      timeline_.AddInserted(event.floor, SpeedTimeline::Change::kMultiply, event.speeds_up ? 20 : 0.05);
    }
  };
  std::vector<PairEvent> events = PlanPairs();
  tell_timeline(events);
  // Settled before the copy: the look through the actions weighed the
  // usual way on these very members.
  if (options_.keep_speed || options_.decided) return events;
  std::optional<SpeedTimeline::MidspinAftermath> usual = timeline_.FindMidspinAftermath(midspin_floors());
  if (!usual) return events;
  // The members written so far are what keeping the speed writes too,
  // unless a speed event was moved among them.
  if (moved_speed_events_ > 0) {
    speed_kept_too_late_ = true;
    options_.usual_aftermath = usual;
    return events;
  }
  options_.keep_speed = true;
  options_.usual_aftermath = usual;
  timeline_.ClearInserted();
  events = PlanPairs();
  tell_timeline(events);
  return events;
}

void MidspinPass::OnActionsEnd(EventLineSink& out) {
  std::sort(sped_up_midspins_.begin(), sped_up_midspins_.end());
  std::sort(slowed_before_midspins_.begin(), slowed_before_midspins_.end());
  for (int32_t floor : sped_up_midspins_) {
    if (std::binary_search(slowed_before_midspins_.begin(), slowed_before_midspins_.end(), floor)) {
      throw AlreadyCorrected(floor);
    }
  }
  timeline_.SetLastFloor(tile_count_);
  SetSpeedLine line;
  int64_t speed_ups = 0;
  for (const PairEvent& event : ChoosePairs()) {
    speed_ups += event.speeds_up ? 1 : 0;
    std::string_view multiplier = event.speeds_up ? "20" : "0.05";
    out.WriteEventLine(line.Build(event.floor, "Multiplier", "100", event.speeds_up ? "20 }" : "0.05}"));
    if (changes_ != nullptr) {
      changes_->OnChange({LevelChange::Kind::kInserted, event.floor, event.floor, "Multiplier", multiplier, 0});
    }
  }
  inserted_pairs_ = static_cast<int64_t>(midspin_floors().size());
  left_out_speed_ups_ = inserted_pairs_ - speed_ups;
  // The usual way, settled before the copy, changes no floor beyond the
  // pairs: the look found none, over the same events.
  if (options_.decided && !options_.keep_speed) return;
  aftermath_ = timeline_.FindMidspinAftermath(midspin_floors());
}

MidspinPass::Options MidspinPass::Decide(const Path& path, ByteSource& in, const SurveyLimits& limits) {
  // The usual way, weighed as the pass itself weighs it at the array's
  // end, on the members a copy would hand it.
  MidspinPass usual;
  usual.looking_ = true;
  try {
    usual.CountTiles(static_cast<size_t>(path.tile_count()));
  } catch (const LevelError&) {
    return Options();  // the copy refuses the path
  }
  usual.path_ = path.Figures();
  usual.MarkNewMidspins();
  // Of the members that set no speed, only those on a floor before a
  // midspin tile may move.
  auto members = std::make_shared<MemberIndex>();
  if (!SurveyActions(in, usual, limits, &usual.near_midspin_, members.get())) return Options();
  usual.timeline_.SetLastFloor(usual.tile_count_);
  for (const PairEvent& event : usual.PlanPairs()) {
    usual.timeline_.AddInserted(event.floor, SpeedTimeline::Change::kMultiply, event.speeds_up ? 20 : 0.05);
  }
  Options options;
  options.decided = true;
  options.usual_aftermath = usual.timeline_.FindMidspinAftermath(usual.midspin_floors());
  options.keep_speed = options.usual_aftermath.has_value();
  // The copy's pass gets the level's events as it would have told them:
  // kept, the speed events the usual way moves stay on their floors.
  usual.timeline_.ClearInserted();
  if (options.keep_speed) usual.timeline_.LeaveOnTheirFloors(usual.moved_stays_when_kept_);
  options.timeline = std::make_shared<SpeedTimeline>(std::move(usual.timeline_));
  options.members = std::move(members);
  options.path = std::make_shared<const Path>(std::move(usual.path_));
  return options;
}

}  // namespace tiletune
