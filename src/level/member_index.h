// Where a level's actions array holds the members a pass needs, as a look
// through the level found them before the copy: the copy of the same bytes
// then goes from one of them straight to the next, and to the array's
// closing bracket, instead of marking and walking every block between.
#ifndef TILETUNE_LEVEL_MEMBER_INDEX_H_
#define TILETUNE_LEVEL_MEMBER_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiletune {

struct MemberIndex {
  // Beyond this many members the look stops recording and the copy walks
  // every block again: the index stays within 8 MiB, whatever the level.
  static constexpr size_t kMostMembers = size_t{1} << 20;

  // Offsets in the input of their opening braces, ascending.
  std::vector<uint64_t> members;
  // Offset of the bracket that closes the array; the index is whole, and
  // can be followed, only once it is set.
  uint64_t actions_end = UINT64_MAX;
  // More members than kMostMembers were found.
  bool overflowed = false;

  bool usable() const { return actions_end != UINT64_MAX && !overflowed; }
  void Add(uint64_t brace) {
    if (members.size() == kMostMembers) {
      overflowed = true;
      members = {};
    }
    if (!overflowed) members.push_back(brace);
  }
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_MEMBER_INDEX_H_
