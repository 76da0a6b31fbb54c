// Reads a level by its JSON structure, leniently and a block at a time,
// wherever the blocks happen to split it. It never builds a tree: it counts
// brackets and braces outside strings, recognises the few keys that matter
// (at the top level "pathData", "angleData", "actions" and "settings", in
// the settings "bpm", in each member of the actions array its first own
// "floor"), and reports what it finds to a listener by offset, so that the
// copy around it can write every byte it does not change as it was.
//
// Two ways of reading share the work. Where keys matter, at the top level
// and in the settings object, it goes key by key (the path's value, the
// BPM). Every value below that, the actions array (nearly all of a level)
// and the decorations alike, is walked by the block marks of
// simd/block_marks.h (stage one: brackets outside strings, the strings):
// from bracket to bracket, in the actions array each member from its brace
// to its matching brace, its floor read right after the brace where levels
// write it; only a member whose floor stands elsewhere is read key by key,
// up to its floor. The walk is level_walk.cpp, the key-by-key reading
// level_scanner.cpp.
//
// What it reports are offsets in the input, counted from its first byte,
// so they stay true however the caller's buffer moves (the caller says at
// each Scan where in the input its text starts). The caller keeps every
// byte from held_from() on (an open member of the actions array) and from
// where Scan stopped.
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
#include "level/line_counter.h"
#include "level/member_index.h"
#include "simd/block_marks.h"

namespace tiletune {

// What a whole level turned out to hold, for the tool's warnings.
struct LevelFacts {
  bool path_found = false;          // a path read (before the actions array, but for the look)
  bool path_after_actions = false;  // a path key after it, not used
  bool actions_found = false;       // the actions array opened
  bool actions_closed = false;      // ... and closed
  bool object_closed = false;       // the top-level object closed: the level is whole
};

class LevelScanner {
 public:
  // No offset.
  static constexpr uint64_t kNone = UINT64_MAX;

  // The tiles, and what the copy needs of the structure.
  class Listener : public TileListener {
   public:
    // A member object of the actions array, from `open` to `close` (its
    // braces); the floor number, when it has one, at [floor_start, floor_end).
    virtual void OnMember(uint64_t open, uint64_t close, std::optional<int32_t> floor, uint64_t floor_start,
                          uint64_t floor_end) = 0;
    // The bracket (or brace) at `bracket` closes the actions array.
    virtual void OnActionsEnd(uint64_t bracket) = 0;
    // The top-level "settings" object's own "bpm", when it is a number.
    virtual void OnSettingsBpm(double /*bpm*/) {}
  };

  // Scans text[pos, text.size()), the bytes after those already scanned,
  // text[0] being the byte at offset `base` of the input; `last` when no
  // input follows them. Returns where the next call goes on: text.size(),
  // or the start of a token that may go on in the bytes to come, to be
  // passed again with them. Throws LevelError on a path it cannot read or
  // a number too long to be one.
  size_t Scan(std::string_view text, uint64_t base, size_t pos, bool last, Listener& listener);
  // At the end of the input. Throws LevelError when it ends inside the path,
  // or before any object began.
  void Finish();
  // The path's tiles are known already (read before the copy, from the same
  // bytes): its value is passed over, and no tiles are reported.
  void SkipPathTiles() { reading_ = Reading::kPathKnown; }
  // For the look before the copy, which wants the path alone, wherever it
  // stands at the top level: past the start of the actions array nothing
  // else is read (no floor, no settings) and no member is held or
  // reported, so the look keeps nothing of the actions and refuses nothing
  // there that the copy would not refuse in its own time.
  void LookForPathOnly() { reading_ = Reading::kPathOnly; }
  // For a pass that needs only the members on the floors marked in
  // `floors` (by floor, non-zero; it outlives the scan), and with
  // `speed_events_too` the "SetSpeed" events.
  // A member written the usual way, its floor first (and its type right
  // after it, when speed events count), that is none of them is held as
  // always but not reported. Any other member is reported.
  void ReportOnlyMembersOn(const std::vector<uint8_t>* floors, bool speed_events_too) {
    reported_floors_ = floors;
    speed_events_too_ = speed_events_too;
  }

  // For the look before a copy, told by ReportOnlyMembersOn which floors
  // matter: records into `index` (it outlives the scan) the members that
  // copy will need, those the floors report with speed events aside, and
  // the array's closing bracket.
  void RecordMembersInto(MemberIndex* index) { recorded_ = index; }
  // For the copy of the very bytes a look recorded `index` from (usable):
  // at the array's level the walk goes straight to the next member listed,
  // or to the closing bracket, without marking the blocks between. Throws
  // LevelError (kChangedWhileRead) when a listed offset does not hold what
  // the look found there.
  void FollowMembers(const MemberIndex* index) {
    followed_ = index;
    next_followed_ = 0;
  }

  // Nothing later in the file can matter: the rest is copied unscanned.
  bool done() const { return state_ == State::kDone; }
  // A member of the actions array is open at the end of the last scan.
  bool member_open() const { return member_.brace != kNone; }
  // The first byte the scanner needs kept: an open member's brace, or kNone.
  uint64_t held_from() const { return reading_ == Reading::kPathOnly ? kNone : member_.brace; }
  // The path's value has begun (and is being read).
  bool path_begun() const { return seen_.path && !facts_.path_after_actions; }
  // Inside the actions array between its members, where the next
  // non-blank byte may be its closing bracket.
  bool at_array_level() const {
    return actions_depth_ != 0 && depth_ == actions_depth_ && member_.brace == kNone && !string_.open;
  }
  const LevelFacts& facts() const { return facts_; }
  // Walks by the forms every processor of the build runs, as one without
  // AVX2 does: for the tests, which hold both walks to the same reading.
  void UsePortableForms() { avx2_ = false; }
  // During OnMember: the member's floor key is its first own key, read at
  // its opening brace.
  bool member_floor_first() const { return member_.floor_first; }

 private:
  enum class State : uint8_t {
    kBeforeObject,  // looking for the top-level object's "{"
    kStructure,     // brackets, braces, keys
    kColon,         // after a string that may be a key: blanks, then ":"?
    kValue,         // after the colon of a key that matters: blanks, then its value
    kAngles,        // inside the angle list
    kDone,
  };
  enum class Key : uint8_t { kOther, kPathData, kAngleData, kActions, kFloor, kSettings, kBpm };

  size_t ScanBeforeObject(std::string_view text, size_t pos);
  size_t ScanStructure(std::string_view text, size_t pos, Listener& listener);
  size_t ScanColon(std::string_view text, size_t pos);
  size_t ScanString(std::string_view text, size_t pos, Listener& listener);
  size_t SkipString(std::string_view text, size_t pos);
  // The walk over the actions array (see ActionsWalk in the .cc): from
  // `pos`, outside a string, at the array's level or in a member whose
  // floor is read. Returns text.size(), the position of the array's
  // closing bracket (no member open), or where the reading goes on key by
  // key (a member open whose floor is not its first key, or a suspended
  // floor).
  size_t WalkActions(std::string_view text, size_t pos, Listener& listener);
  class ActionsWalk;
  // The depth at which keys are read outside the actions array: the
  // settings object's own until its "bpm" is met, or the top level's.
  int64_t KeysDepth() const { return settings_depth_ != 0 && !seen_.bpm ? settings_depth_ : 1; }
  // The same walk over a value deeper than that (not the actions array):
  // from `pos`, outside a string. Returns text.size(), or the position of
  // the bracket that closes the value at KeysDepth() + 1.
  size_t WalkInnerValue(std::string_view text, size_t pos, Listener& listener);
  // The walk's steps at a member's braces. OpenMember returns kWalkOn, or
  // where the walk must stop.
  static constexpr size_t kWalkOn = SIZE_MAX;
  // Inline in the walk, which calls it at every member: the speed pass
  // without circles on the 9 MB letter level ran 45.2M instructions with a
  // call there, 43.8M without (callgrind).
  inline size_t OpenMember(std::string_view text, size_t brace);
  // ... one whose floor is not written the usual way.
  size_t OpenUnusualMember(std::string_view text, size_t brace);
  void CloseMember(size_t brace, Listener& listener);
  // Whether a member on no marked floor, its usual floor ending at
  // `floor_end`, is one the pass does not need (see ReportOnlyMembersOn).
  bool PassesOver(std::string_view text, size_t floor_end) const;
  // The offset the walk goes to next when it follows an index: the next
  // member listed, or the array's end.
  uint64_t NextFollowed() const {
    return next_followed_ < followed_->members.size() ? followed_->members[next_followed_] : followed_->actions_end;
  }
  size_t ScanValue(std::string_view text, size_t pos, Listener& listener);
  size_t ScanFloorValue(std::string_view text, size_t pos);
  size_t ScanBpmValue(std::string_view text, size_t pos, Listener& listener);
  // Stops the scan at `pos` until more input comes, to read a value of
  // `key` from there again.
  size_t Suspend(size_t pos, Key key);
  // The first quote from `pos` that ends the string being read, or npos
  // (an escape left open at the text's end goes on into the next text).
  size_t ClosingQuote(std::string_view text, size_t pos);
  void AddKeyText(std::string_view text);
  // A path string's letters, each line end in it as one "\n".
  void AddLetters(std::string_view letters, Listener& listener);
  bool CountingLines() const { return !facts_.path_found && !facts_.path_after_actions; }
  size_t ScanAngles(std::string_view text, size_t pos, Listener& listener);
  // Reads a member's floor when it comes first, from just past its brace;
  // returns where the general reading goes on.
  size_t ReadLeadingFloor(std::string_view text, size_t pos);
  void Close(size_t pos, Listener& listener);
  Key KeyOf(std::string_view name) const;
  [[noreturn]] void Fail(LevelProblem problem, std::string_view token, int64_t line) const;

  State state_ = State::kBeforeObject;
  bool last_ = false;         // the text being scanned is the end of the input
  bool suspended_ = false;    // the scan stopped for more input
  LineCounter lines_;         // up to the end of the path, for messages
  bool open_line_ = false;    // the text read so far does not end with a LF
  int64_t depth_ = 0;         // brackets and braces alike
  size_t before_object_ = 0;  // bytes before the object's "{"
  LevelFacts facts_;
  // What the reading is for: the whole level, or the level with its path
  // known already (SkipPathTiles), or the path alone (LookForPathOnly).
  enum class Reading : uint8_t { kWhole, kPathKnown, kPathOnly } reading_ = Reading::kWhole;
  // The first of each key that matters has been met: a later one is
  // read as any other key.
  struct FirstKeys {
    bool path = false, actions = false, settings = false;
    bool bpm = false;  // the settings object's own
  } seen_;
  int64_t settings_depth_ = 0;  // depth inside the settings object, 0 outside it

  // The string being read, when the text ended inside one.
  enum class StringRole : uint8_t { kPlain, kKey, kPath };
  struct OpenString {
    bool open = false;
    bool escape = false;  // ... right after a backslash
    StringRole role = StringRole::kPlain;
  } string_;
  // The text of a string that may be a key, as far as a key that matters
  // can reach: one longer than the longest is none of them.
  static constexpr size_t kLongestKey = 9;
  char key_[kLongestKey + 1];
  size_t key_size_ = 0;
  Key pending_key_ = Key::kOther;  // the key whose colon or value comes next

  int64_t actions_depth_ = 0;  // depth inside the actions array, 0 outside it
  uint64_t base_ = 0;          // offset in the input of the text being scanned
  // The member of the actions array being read.
  struct OpenMemberState {
    uint64_t brace = kNone;  // its opening brace, kNone between members
    bool floor_key_seen = false;
    bool floor_first = false;
    std::optional<int32_t> floor;
    uint64_t floor_start = 0, floor_end = 0;
    // To be reported when it closes (never in the look for the path alone).
    bool reported = true;
  } member_;
  // See ReportOnlyMembersOn.
  const std::vector<uint8_t>* reported_floors_ = nullptr;
  bool speed_events_too_ = false;

  // See RecordMembersInto and FollowMembers.
  MemberIndex* recorded_ = nullptr;
  const MemberIndex* followed_ = nullptr;
  size_t next_followed_ = 0;  // of followed_->members, the first not yet reached

  AngleList angles_;

  // The processor runs the AVX2 forms of the block marks and the walk.
  [[maybe_unused]] bool avx2_ = HasAvx2Forms();
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_SCANNER_H_
