// The look through a level's actions before the copy, for a pass that must
// know every member before it writes the first: each member of the actions
// array, with its floor, and the settings' BPM, handed to the pass as the
// copy would hand them, and nothing written. The path's tiles are known
// already (see Path) and passed over.
#ifndef TILETUNE_LEVEL_LEVEL_SURVEY_H_
#define TILETUNE_LEVEL_LEVEL_SURVEY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/byte_stream.h"
#include "level/level_pass.h"
#include "level/member_index.h"

namespace tiletune {

struct SurveyLimits {
  // Beyond this many bytes from the start the look stops, unfinished: for
  // a pipe, whose every byte read is kept for the copy.
  uint64_t longest_read = UINT64_MAX;
  // A member longer than this stops the look too (the copy refuses it).
  size_t longest_member = size_t{64} << 20;
};

// Reads `in` from its start up to the bracket that closes its actions
// array, handing `pass` each member (OnActionMember, whose answer is not
// used) and the settings' BPM that come before it; OnActionsEnd is not
// called. Returns true when the bracket was reached. False when the level
// ends first, cannot be read as the copy reads it, or passes a limit: the
// copy then meets the same level in its own time and says what it finds.
// Throws only what reading `in` throws.
//
// Given `floors` (marks by floor), the pass is told only of the speed
// events, the members on a marked floor, and any member whose floor and
// type do not stand first (see LevelScanner::ReportOnlyMembersOn).
// Given `index`, the members a copy told by the same floors needs are
// recorded there (see LevelScanner::RecordMembersInto).
bool SurveyActions(ByteSource& in, LevelPass& pass, const SurveyLimits& limits = {},
                   const std::vector<uint8_t>* floors = nullptr, MemberIndex* index = nullptr);

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_LEVEL_SURVEY_H_
