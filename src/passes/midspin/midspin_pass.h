// The midspin pass. A midspin tile is where the game's timing around a spin
// goes wrong; the pass moves the events that belong on it from the floor
// before, and slows the floor before down while speeding the midspin tile
// up by the same factor, so the spin lands on the beat.
#ifndef TILETUNE_PASSES_MIDSPIN_MIDSPIN_PASS_H_
#define TILETUNE_PASSES_MIDSPIN_MIDSPIN_PASS_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "level/level_pass.h"
#include "level/level_survey.h"
#include "level/path.h"
#include "passes/level_change.h"
#include "passes/speed_timeline.h"

namespace tiletune {

inline constexpr char kMidspinOutputName[] = "less_midspin_bug.adofai";

// A level whose actions already hold the pass's pair around a midspin
// tile: a multiplier of 0.05 on the floor before it and of 20 on it. Run
// again, the pass would move events a second time and slow the level down
// twice over, so it stops instead.
class AlreadyCorrected : public std::runtime_error {
 public:
  explicit AlreadyCorrected(int32_t midspin_floor)
      : std::runtime_error("midspin pass already applied"), midspin_floor_(midspin_floor) {}
  // The first midspin tile that has the pair.
  int32_t midspin_floor() const { return midspin_floor_; }

 private:
  int32_t midspin_floor_;
};

class MidspinPass final : public LevelPass {
 public:
  struct Options {
    // The usual way moves every event that holds "an" after its floor,
    // speed events included, and writes a multiplier of 20 on every
    // midspin tile. Where a midspin tile then holds an event that sets the
    // BPM, the 20 after it multiplies the rest of the level, so a level
    // where the usual way would change any floor beyond the pairs is
    // written keeping its speed: no "SetSpeed" member moves, and a midspin
    // tile that sets its own BPM gets no 20 (the 0.05 before it stays).
    bool keep_speed = false;
    // What the usual way would have changed, when that is why the speed
    // is kept.
    std::optional<SpeedTimeline::MidspinAftermath> usual_aftermath;
    // Whether keep_speed was settled before the copy (see Decide). When it
    // was not, the pass weighs the usual way at the array's end, where it
    // can still keep the speed only if it moved no speed event.
    bool decided = false;
    // The level's own speed events as the look read them, laid out as
    // this pass writes them, so that the copy does not read them again.
    std::shared_ptr<SpeedTimeline> timeline;
    // Where the members the copy needs stand, as the look found them.
    std::shared_ptr<const MemberIndex> members;
    // The path's figures, which the look had: the tiles the copy hands
    // on are then not counted again.
    std::shared_ptr<const Path> path;
  };

  // Looks through the level's actions before the copy (see SurveyActions)
  // and settles, by the rule above, whether the pass must keep the
  // level's speed, so that no speed event is moved that should have
  // stayed. Left undecided when the look could not reach the actions
  // array's end; `in` is left wherever the look stopped.
  static Options Decide(const Path& path, ByteSource& in, const SurveyLimits& limits = {});

  explicit MidspinPass(ChangeListener* changes = nullptr) : MidspinPass(changes, Options()) {}
  MidspinPass(ChangeListener* changes, Options options);

  void OnLetterTiles(std::string_view letters) override;
  void OnAngleTiles(std::span<const double> headings) override;
  std::optional<int32_t> OnActionMember(const ActionMember& member) override;
  // Throws AlreadyCorrected when the level already has a pair.
  void OnActionsEnd(EventLineSink& out) override;
  void OnSettingsBpm(double bpm) override { timeline_.SetStartBpm(bpm); }
  // Given the level's speed events, the pass needs only the members that
  // may move or be an earlier run's pair.
  const std::vector<uint8_t>* FloorsOfMembersNeeded() const override {
    return timeline_given_ ? &near_midspin_ : nullptr;
  }
  const MemberIndex* MembersNeeded() const override { return timeline_given_ ? options_.members.get() : nullptr; }

  // The level's speed before and after the pass. Its pairs are two events
  // a midspin tile, no more than the path, so every event is kept.
  const SpeedTimeline& timeline() const { return timeline_; }
  // A floor beyond the midspin tiles and the tiles before them whose speed
  // the pass changed, if any.
  const std::optional<SpeedTimeline::MidspinAftermath>& aftermath() const { return aftermath_; }

  // Whether `more` tiles after `counted` still have 32-bit floor numbers.
  static bool TileCountFits(int32_t counted, size_t more) {
    return more <= static_cast<size_t>(std::numeric_limits<int32_t>::max() - counted);
  }

  // What the pass did, for the summary.
  int64_t moved_events() const { return moved_events_; }
  int64_t inserted_pairs() const { return inserted_pairs_; }
  // Whether the level's speed was kept (see Options), and how: the speed
  // events that stayed on the floor before a midspin tile, the midspin
  // tiles that got no 20, and what the usual way would have changed.
  bool kept_speed() const { return options_.keep_speed; }
  int64_t kept_speed_events() const { return kept_speed_events_; }
  int64_t left_out_speed_ups() const { return left_out_speed_ups_; }
  const std::optional<SpeedTimeline::MidspinAftermath>& usual_aftermath() const { return options_.usual_aftermath; }
  const std::vector<int32_t>& midspin_floors() const { return path_.midspin_floors(); }
  // The usual way would have changed the level's speed, but the pass,
  // not told beforehand, had moved a speed event by the time it knew: what
  // it wrote does not keep the speed, and must not be used.
  bool speed_kept_too_late() const { return speed_kept_too_late_; }

 private:
  // Counts `count` more tiles; throws when floors would leave 32 bits.
  void CountTiles(size_t count);
  // Marks the midspin tiles the path has found since the last call.
  void MarkNewMidspins();
  bool IsMidspinFloor(int64_t floor) const {
    return floor >= 0 && floor < static_cast<int64_t>(is_midspin_.size()) && is_midspin_[floor] != 0;
  }

  // Notes a member that may be one of an earlier run's pairs.
  void NoteEarlierPair(const ActionMember& member);
  // The pairs' events, floor and multiplier, in the order they are written.
  struct PairEvent {
    int32_t floor;
    bool speeds_up;  // 20 on the midspin tile, or else 0.05 on the one before
  };
  std::vector<PairEvent> PlanPairs() const;
  // Tells the timeline the planned events; weighs whether they keep the
  // level's speed and, where they do not, plans again keeping it.
  std::vector<PairEvent> ChoosePairs();
  // The floor to write `member` on instead of its own, if any.
  std::optional<int32_t> RaisedFloor(const ActionMember& member);

  ChangeListener* changes_;
  Options options_;
  SpeedTimeline timeline_;
  std::optional<SpeedTimeline::MidspinAftermath> aftermath_;
  int32_t tile_count_ = 0;
  Path path_{/*keep_tiles=*/false};  // its midspin floors
  // By floor, 1 on a midspin tile, for a look-up per member: a byte, not
  // a bit, a floor, as near_midspin_ is (the bits cost the midspin pass on
  // the 9 MB letter level 0.43M instructions more, callgrind).
  std::vector<uint8_t> is_midspin_;
  // By floor, 1 on a midspin tile and on the floor before one: the only
  // members that may move or be an earlier run's pair.
  std::vector<uint8_t> near_midspin_;
  size_t marked_midspins_ = 0;       // of the path's midspin floors, those in is_midspin_
  int64_t moved_events_ = 0;
  int64_t inserted_pairs_ = 0;
  int64_t moved_speed_events_ = 0;
  int64_t kept_speed_events_ = 0;
  int64_t left_out_speed_ups_ = 0;
  bool speed_kept_too_late_ = false;
  // Midspin tiles with a multiplier of 20 on them, and those with 0.05 on
  // the floor before them.
  std::vector<int32_t> sped_up_midspins_;
  std::vector<int32_t> slowed_before_midspins_;
  // The path came with the options: the tiles the copy hands on are its own.
  bool path_given_ = false;
  // The look only: of the speed events the usual way moves, whether each
  // is one that keeping the speed leaves on its floor, in the order told.
  std::vector<bool> moved_stays_when_kept_;
  // The level's events came with the options: the copy adds none.
  bool timeline_given_ = false;
  // The pass weighs the usual way for Decide, writing nothing.
  bool looking_ = false;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_MIDSPIN_MIDSPIN_PASS_H_
