// What the copy of a level hands a pass: the tiles of the path as they are
// read, each member of the actions array with its floor, and the end of
// that array, where the pass may insert event lines.
#ifndef TILETUNE_LEVEL_LEVEL_PASS_H_
#define TILETUNE_LEVEL_LEVEL_PASS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/chunked_list.h"
#include "level/member_index.h"
#include "level/tile_listener.h"

namespace tiletune {

// One object directly inside the actions array.
struct ActionMember {
  std::string_view text;         // from its opening to its closing brace
  std::optional<int32_t> floor;  // the integer value of its first own "floor" key
  size_t after_floor = 0;        // offset in `text` just past the floor number
  bool floor_first = false;      // the floor is its first own key (when false, it may still be)
};

// Receives the event lines a pass inserts at the end of the actions array.
class EventLineSink {
 public:
  // The longest line StartEventLine makes room for.
  static constexpr size_t kLongestLine = 512;

  virtual ~EventLineSink() = default;
  // `line` without its line end.
  virtual void WriteEventLine(std::string_view line) = 0;
  // A line built where the sink keeps it, rather than built and then
  // copied: room for kLongestLine bytes, the line's end handed back to
  // FinishEventLine. Nothing else may be written in between.
  virtual char* StartEventLine() { return line_; }
  virtual void FinishEventLine(const char* end) { WriteEventLine({line_, static_cast<size_t>(end - line_)}); }

 private:
  char line_[kLongestLine];
};

// A pass hears the path's tiles first (see TileListener), then the members.
class LevelPass : public TileListener {
 public:
  // A whole angle list at once, read before the copy, for a pass to keep
  // as it is rather than copy; by default handed on a run at a time.
  virtual void OnAngleList(ChunkedList<double>&& headings) {
    for (size_t k = 0; k < headings.chunk_count(); ++k) OnAngleTiles(headings.chunk(k));
  }
  // A complete member of the actions array. Returns the floor to write in
  // place of its floor number, or nothing to leave it as it is.
  virtual std::optional<int32_t> OnActionMember(const ActionMember& member) = 0;
  // The bracket that closes the actions array has been reached; lines
  // written to `out` go in front of it.
  virtual void OnActionsEnd(EventLineSink& out) = 0;
  // The level's own starting BPM, the top-level "settings" object's own
  // "bpm", when it is a number. It usually comes before the actions array.
  virtual void OnSettingsBpm(double /*bpm*/) {}
  // Marks by floor (non-zero) when the pass needs only the members on a
  // marked floor: the copy may then leave others untold. Read once the
  // path's tiles are told; null when every member is needed.
  virtual const std::vector<uint8_t>* FloorsOfMembersNeeded() const { return nullptr; }
  // Where those members stand in the level's bytes, when a look through
  // the same bytes recorded it: the copy goes from one to the next.
  virtual const MemberIndex* MembersNeeded() const { return nullptr; }
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_PASS_H_
