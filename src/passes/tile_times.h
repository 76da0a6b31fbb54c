// The time of every tile of the path, before and after a pass: the angle
// the tile sweeps (as the speed pass sees it over the whole path), the BPM
// in force on it, how long it takes (travel / 180 beats, in milliseconds)
// and when it is reached (the durations before it added up, from floor 1
// at 0 s). A magic circle exists so that its tiles all take one beat of its
// BPM; these times are where a person sees, or hears, that they do.
//
// What the model does not know it leaves unknown rather than guessed:
// - a tile's duration where its BPM is unknown, and every time reached
//   after it;
// - after the midspin pass, the duration of the tiles of its pairs (the
//   tile before a midspin and the midspin tile): how the game times those
//   is not this model's to claim, so the time reached carries on from
//   their durations before the pass, and they are marked;
// - the duration of a tile holding an event that changes its time other
//   than a speed event (a hold, a pause): the time reached carries on from
//   the travel alone, and the tile is marked and counted.
#ifndef TILETUNE_PASSES_TILE_TIMES_H_
#define TILETUNE_PASSES_TILE_TIMES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "level/level_pass.h"
#include "passes/speed/rotation_map.h"
#include "passes/speed/tile_path.h"
#include "passes/speed_timeline.h"

namespace tiletune {

// The event types that change how long a tile takes without being a speed
// event, as levels write them: a "Hold" stretches its tile over more beats,
// a "Pause" waits beats before the next. The model knows neither, so the
// tiles holding them are marked instead of timed.
inline constexpr std::array<std::string_view, 2> kOtherTimingEvents = {"Hold", "Pause"};

// The time of one floor. Every value is empty where it is unknown.
struct TileTime {
  // Marks, as bits.
  static constexpr uint8_t kMidspin = 1;     // takes no time of its own
  static constexpr uint8_t kPair = 2;        // a tile of a pair of the midspin pass: its time after is unknown
  static constexpr uint8_t kLastTile = 4;    // no tile follows, so it sweeps no known angle
  static constexpr uint8_t kUnknownBpm = 8;  // its BPM before or after is unknown
  // kOtherTimingEvents[i] is on it (before or after the pass).
  static constexpr uint8_t OtherTiming(size_t i) { return static_cast<uint8_t>(16u << i); }

  int32_t floor = 0;
  std::optional<double> travel;  // degrees, in (0, 360]; 0 on a midspin
  Bpm bpm_before, bpm_after;
  std::optional<double> ms_before, ms_after;            // its duration
  std::optional<double> reached_before, reached_after;  // seconds, from floor 1
  uint8_t marks = 0;
};

// Watches a pass's copy of the level for what the times need beyond the
// timeline: the path, the reversal events and the events of
// kOtherTimingEvents. It stands between the copy and the pass, handing
// everything on unchanged, so the pass writes what it writes without it.
class TimingRecorder final : public LevelPass {
 public:
  explicit TimingRecorder(LevelPass& pass) : pass_(pass) {}

  void OnLetterTiles(std::string_view letters) override;
  void OnAngleTiles(std::span<const double> headings) override;
  void OnAngleList(ChunkedList<double>&& headings) override;
  std::optional<int32_t> OnActionMember(const ActionMember& member) override;
  void OnActionsEnd(EventLineSink& out) override { pass_.OnActionsEnd(out); }
  void OnSettingsBpm(double bpm) override { pass_.OnSettingsBpm(bpm); }

  const TilePath& path() const { return path_; }
  // One entry per floor 1 to the last, true where the rotation runs clockwise.
  std::vector<bool> ClockwiseMap() const;
  // By floor, 0 to the last: which of kOtherTimingEvents lie on it before
  // the pass (bit i) and after it (bit 4 + i), when the pass moved one.
  const std::vector<uint8_t>& other_timing() const { return other_timing_; }

 private:
  // Made at the first member, when the path is whole.
  void StartMembers();

  LevelPass& pass_;
  TilePath path_;
  bool members_started_ = false;
  std::optional<ReversalFloors> reversals_;
  std::vector<uint8_t> other_timing_;
};

class TileTimes {
 public:
  // The times of the level `recorder` watched through a pass whose speed
  // before and after is `timeline` (told every event it inserted), which
  // must outlive them; `midspin_pairs`: the pass was the midspin pass.
  TileTimes(const TimingRecorder& recorder, const SpeedTimeline& timeline, bool midspin_pairs);

  // Floors 1 to floor_count().
  int32_t floor_count() const { return static_cast<int32_t>(travels_.size()); }
  // Calls `visit` for every floor from 1, in order.
  void ForEach(const std::function<void(const TileTime&)>& visit) const;
  // How many tiles hold one of kOtherTimingEvents in the level, the start
  // tile included, and which of them (bit i for kOtherTimingEvents[i]).
  int64_t other_timing_tiles() const { return other_timing_tiles_; }
  uint8_t other_timing_kinds() const { return other_timing_kinds_; }

 private:
  std::vector<double> travels_;  // by floor from 1; NaN: unknown
  std::vector<uint8_t> marks_;   // by floor from 1: kMidspin, kPair, kLastTile
  std::vector<uint8_t> other_;   // by floor from 0, as TimingRecorder::other_timing()
  // Read as the floors are visited: a copy of its points would cost 40
  // bytes a speed change, more than the times themselves.
  const SpeedTimeline& timeline_;
  int64_t other_timing_tiles_ = 0;
  uint8_t other_timing_kinds_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_TILE_TIMES_H_
