// Reads a level by its JSON structure, leniently and one line at a time.
// It never builds a tree: it counts brackets and braces outside strings,
// recognises the few top-level keys that matter ("pathData", "angleData",
// "actions") and the first own "floor" key of each member of the actions
// array, and reports what it finds to a listener by offset, so that the
// copy around it can write every byte it does not change as it was.
//
// Offsets are into the text the caller passes to ScanLine: the line itself,
// or a longer stretch of held lines that ends with it (see LevelCopy). The
// scanner keeps offsets between lines only while the caller holds them.
#ifndef TILETUNE_LEVEL_LEVEL_SCANNER_H_
#define TILETUNE_LEVEL_LEVEL_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "level/angle_list.h"
#include "level/level_error.h"

namespace tiletune {

// What a whole level turned out to hold, for the tool's warnings.
struct LevelFacts {
  bool path_found = false;          // a path key before the actions array
  bool path_after_actions = false;  // a path key after it, not used
  bool actions_found = false;       // the actions array opened
  bool actions_closed = false;      // ... and closed
  bool object_closed = false;       // the top-level object closed: the level is whole
};

class LevelScanner {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  class Listener : public AngleTileListener {
   public:
    virtual void OnLetterTiles(std::string_view letters) = 0;
    // A member object of the actions array, from `open` to `close` (its
    // braces); the floor number, when it has one, at [floor_start, floor_end).
    virtual void OnMember(size_t open, size_t close, std::optional<int32_t> floor, size_t floor_start,
                          size_t floor_end) = 0;
    // The bracket (or brace) at `bracket` closes the actions array.
    virtual void OnActionsEnd(size_t bracket) = 0;
  };

  // Scans text[line_start, text.size()), one whole line without its line
  // end. Throws LevelError on a path it cannot read.
  void ScanLine(std::string_view text, size_t line_start, Listener& listener);
  // At the end of the input. Throws LevelError when it ends inside the path.
  void Finish();

  // Nothing later in the file can matter: the rest is copied unscanned.
  bool done() const { return state_ == State::kDone; }
  bool in_actions() const { return actions_depth_ != 0; }
  // A member of the actions array is open at the end of the last line.
  bool member_open() const { return member_open_ != kNone; }
  const LevelFacts& facts() const { return facts_; }

 private:
  enum class State : uint8_t {
    kBeforeObject,  // looking for the top-level object's "{"
    kStructure,     // brackets, braces, keys
    kColon,         // after a string that may be a key: blanks, then ":"?
    kValue,         // after the colon of a key that matters: blanks, then its value
    kAngles,        // inside the angle list
    kDone,
  };
  enum class Key : uint8_t { kOther, kPathData, kAngleData, kActions, kFloor };

  size_t ScanStructure(std::string_view text, size_t pos, Listener& listener);
  size_t ScanColon(std::string_view text, size_t pos);
  size_t ScanString(std::string_view text, size_t pos, Listener& listener);
  size_t SkipString(std::string_view text, size_t pos);
  // Passes over the rest of a member whose floor key has been read; returns
  // the position of its closing bracket or the line's end.
  size_t SkipMemberRest(std::string_view text, size_t pos);
  size_t ScanValue(std::string_view text, size_t pos, Listener& listener);
  size_t ScanFloorValue(std::string_view text, size_t pos);
  size_t ScanAngles(std::string_view text, size_t pos, Listener& listener);
  // Returns true when the bracket at `pos` opens a member of the actions array.
  bool Open(std::string_view text, size_t pos);
  // Reads a member's floor when it comes first, from just past its brace;
  // returns where the general reading goes on.
  size_t ReadLeadingFloor(std::string_view text, size_t pos);
  void Close(size_t pos, Listener& listener);
  Key KeyOf(std::string_view name) const;
  [[noreturn]] void Fail(LevelProblem problem, std::string_view token) const;

  State state_ = State::kBeforeObject;
  int64_t line_number_ = 0;
  int64_t depth_ = 0;  // brackets and braces alike
  LevelFacts facts_;
  bool path_key_seen_ = false;     // the first path key has been met
  bool actions_key_seen_ = false;  // the first "actions" key has been met

  // The string being read, when the line ended inside one.
  bool in_string_ = false;
  enum class StringRole : uint8_t { kPlain, kKey, kPath } string_role_ = StringRole::kPlain;
  size_t string_start_ = 0;          // offset of its first character
  int64_t string_line_ = 0;          // line it opened on
  Key pending_key_ = Key::kOther;    // the key whose colon or value comes next

  int64_t actions_depth_ = 0;  // depth inside the actions array, 0 outside it
  size_t member_open_ = kNone;
  bool member_floor_key_seen_ = false;
  std::optional<int32_t> member_floor_;
  size_t floor_start_ = 0, floor_end_ = 0;

  AngleList angles_;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_SCANNER_H_
