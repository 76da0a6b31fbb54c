#include "passes/midspin/midspin_pass.h"

#include "level/level_error.h"
#include "level/find_pair.h"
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
  // The cheap test first: most members are not on the floor before a midspin.
  if (!member.floor || !IsMidspinFloor(int64_t{*member.floor} + 1)) return std::nullopt;
  if (FindPair(member.text, 'a', 'n', member.after_floor) == std::string_view::npos) return std::nullopt;
  ++moved_events_;
  return *member.floor + 1;
}

void MidspinPass::OnActionsEnd(EventLineSink& out) {
  // The floor before a midspin tile is slowed down, the midspin tile sped up
  // by as much.
  SetSpeedLine line;
  for (int32_t floor : midspin_floors_) {
    out.WriteEventLine(line.Build(int64_t{floor} - 1, "Multiplier", "100", "0.05}"));
    out.WriteEventLine(line.Build(floor, "Multiplier", "100", "20 }"));
    ++inserted_pairs_;
  }
}

}  // namespace tiletune
