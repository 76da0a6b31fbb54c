#include "passes/midspin/midspin_pass.h"

#include <algorithm>

#include "level/find_pair.h"
#include "level/level_error.h"
#include "level/member_keys.h"
#include "passes/event_line.h"

namespace tiletune {

void MidspinPass::CountTiles(size_t count) {
  // Floors are 32-bit numbers; a path with more tiles than that cannot be
  // numbered, and counting on would overflow.
  if (!TileCountFits(tile_count_, count)) throw LevelError(LevelProblem::kTooManyTiles, "", 1);
  tile_count_ += static_cast<int32_t>(count);
}

void MidspinPass::AddMidspin(int64_t floor) {
  midspin_floors_.push_back(static_cast<int32_t>(floor));
  if (is_midspin_.size() <= static_cast<size_t>(floor)) is_midspin_.resize(static_cast<size_t>(floor) * 2 + 1);
  is_midspin_[static_cast<size_t>(floor)] = true;
}

void MidspinPass::OnLetterTiles(std::string_view letters) {
  int64_t first = int64_t{tile_count_} + 1;
  CountTiles(letters.size());
  for (size_t pos = letters.find('!'); pos != std::string_view::npos; pos = letters.find('!', pos + 1)) {
    AddMidspin(first + static_cast<int64_t>(pos));
  }
}

void MidspinPass::OnAngleTiles(std::span<const double> headings) {
  int64_t first = int64_t{tile_count_} + 1;
  CountTiles(headings.size());
  for (size_t k = 0; k < headings.size(); ++k) {
    if (headings[k] == kMidspinHeading) AddMidspin(first + static_cast<int64_t>(k));
  }
}

std::optional<int32_t> MidspinPass::OnActionMember(const ActionMember& member) {
  std::optional<int32_t> raised = RaisedFloor(member);
  if (member.floor) timeline_.AddLevelMember(member, raised.has_value());
  return raised;
}

std::optional<int32_t> MidspinPass::RaisedFloor(const ActionMember& member) {
  // The cheap test first: most members are on no floor near a midspin.
  if (!member.floor) return std::nullopt;
  int64_t floor = *member.floor;
  if (IsMidspinFloor(floor) || IsMidspinFloor(floor + 1)) NoteEarlierPair(member);
  if (!IsMidspinFloor(floor + 1)) return std::nullopt;
  if (FindPair(member.text, 'a', 'n', member.after_floor) == std::string_view::npos) return std::nullopt;
  ++moved_events_;
  if (changes_ != nullptr) {
    std::string_view type = OwnString(member.text, "eventType").value_or("");
    changes_->OnChange({LevelChange::Kind::kMoved, *member.floor, *member.floor + 1, type, "", 0});
  }
  return *member.floor + 1;
}

void MidspinPass::NoteEarlierPair(const ActionMember& member) {
  // The cheap test first: few members hold a "bpmMultiplier" at all, and
  // reading a member's own keys goes byte by byte (it took 7% of the pass's
  // user time on the benchmark's letter level without this test).
  if (FindPair(member.text, 'm', 'M') == std::string_view::npos) return;
  std::optional<double> multiplier = OwnNumber(member.text, "bpmMultiplier");
  if (!multiplier) return;
  int32_t floor = *member.floor;
  if (*multiplier == 20 && IsMidspinFloor(floor)) sped_up_midspins_.push_back(floor);
  if (*multiplier == 0.05 && IsMidspinFloor(int64_t{floor} + 1)) slowed_before_midspins_.push_back(floor + 1);
}

void MidspinPass::Inserted(int32_t floor, std::string_view multiplier, double value) {
  timeline_.AddInserted(floor, SpeedTimeline::Change::kMultiply, value);
  if (changes_ != nullptr) {
    changes_->OnChange({LevelChange::Kind::kInserted, floor, floor, "Multiplier", multiplier, 0});
  }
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
  // The floor before a midspin tile is slowed down, the midspin tile sped up
  // by as much.
  SetSpeedLine line;
  for (int32_t floor : midspin_floors_) {
    out.WriteEventLine(line.Build(int64_t{floor} - 1, "Multiplier", "100", "0.05}"));
    Inserted(floor - 1, "0.05", 0.05);
    out.WriteEventLine(line.Build(floor, "Multiplier", "100", "20 }"));
    Inserted(floor, "20", 20);
    ++inserted_pairs_;
  }
  aftermath_ = timeline_.FindMidspinAftermath(midspin_floors_);
}

}  // namespace tiletune
