// What a pass changed in a level, as data: each event it moved to another
// floor and each event it inserted. The console writes the list as a CSV
// and the page draws and lists it, so both show what the run really did
// rather than a comparison of texts.
#ifndef TILETUNE_PASSES_LEVEL_CHANGE_H_
#define TILETUNE_PASSES_LEVEL_CHANGE_H_

#include <cstdint>
#include <string_view>

namespace tiletune {

struct LevelChange {
  enum class Kind : uint8_t { kMoved, kInserted };
  Kind kind;
  // Moved: the floor the event was on. Inserted: the event's floor.
  int32_t floor;
  // Moved: the floor it is on now. Inserted: the same as `floor`.
  int32_t new_floor;
  // Moved: the event's "eventType", empty when it has none. Inserted:
  // "Multiplier" or "Bpm".
  std::string_view type;
  // Inserted: the multiplier or BPM as written ("0.05", "20",
  // "150.000000"). Moved: empty.
  std::string_view value;
  // Inserted BPM event: its circle's number, from 1. Otherwise 0.
  int32_t circle;
  // Inserted BPM event that ends its circle at the level's own BPM.
  bool restore = false;
};

// Hears every change as the pass makes it, in the order of the output; the
// views it is given last only for the call. A speed pass may make millions
// of changes, so a listener keeps what it needs, not the whole list.
class ChangeListener {
 public:
  virtual ~ChangeListener() = default;
  virtual void OnChange(const LevelChange& change) = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PASSES_LEVEL_CHANGE_H_
