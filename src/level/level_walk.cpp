// Stage two of the reading where nearly all of a level's bytes are: the
// walk by the block marks of simd/block_marks.h over every value below the
// keys that matter. In the actions array it goes from bracket to bracket,
// handles each member from its brace to its matching brace, reads the floor
// where levels write it, right after the brace, and hands back to the
// key-by-key reading (level_scanner.cpp) only a member whose floor is
// written elsewhere, and the array's closing bracket; following a look's
// index it goes from one listed member straight to the next. Any other
// value below the keys (the decorations, say) it walks up to its closing
// bracket.
#include <algorithm>
#include <bit>
#include <cstring>

#include "level/level_error.h"
#include "level/level_scanner.h"
#include "simd/block_marks.h"

namespace tiletune {

class LevelScanner::ActionsWalk {
 public:
  using Mark = BlockMarks (*)(const char*, uint64_t, StringCarry&);
  using MarkRunOf = size_t (*)(const char*, size_t, StringCarry&, uint64_t*);
  // The most blocks marked in one run (4 KB). Runs start at one block and
  // double, so that a walk handed back soon (at a member whose floor is not
  // its first key) marks few blocks it does not walk: the speed pass
  // without circles on the 9 MB letter level with every floor written after
  // the type ran 250.6M instructions with runs of 64 blocks from the start,
  // 134.4M so (callgrind).
  static constexpr size_t kRunBlocks = 64;

  // Inline into each form's own function, where the kernels are inlined in
  // turn.
  // `kFollowing`: the scanner follows an index (see FollowMembers), a form
  // of its own so that the walk of every block pays nothing for it.
  // Without `kMembers` the walk passes over a value none of whose keys
  // matter, its objects being no members, up to the bracket that closes
  // it at `array_depth`.
  template <Mark MarkFast, MarkRunOf MarkFastRun, bool kFollowing, bool kMembers>
  [[gnu::always_inline]] static inline size_t Run(LevelScanner& scanner, std::string_view text, size_t end,
                                                   int64_t array_depth, Listener& listener) {
    const char* const data = text.data();
    const size_t size = text.size();
    int64_t depth = scanner.depth_;
    StringCarry carry;  // entered outside a string
    // Only the text's last bytes, fewer than a block, are marked by the
    // portable form, which reads none past them.
    const size_t whole_blocks_end = size - size % kMarkBlockSize;
    size_t next_run = 1;
    const MemberIndex* const followed = scanner.followed_;
    // Blocks start at multiples of 64 in the text; `end` is the first byte
    // still to be read.
    while (end < size) {
      if (kFollowing && depth == array_depth && scanner.member_.brace == kNone) {
        // Between two members: the next one the copy needs is where the
        // look found it, and the blocks up to it are not marked at all.
        carry = StringCarry();
        const uint64_t target = scanner.NextFollowed();
        if (target >= scanner.base_ + size) {
          end = size;
          break;
        }
        const auto at = static_cast<size_t>(target - scanner.base_);
        const bool is_end = scanner.next_followed_ == followed->members.size();
        const char c = at >= end ? data[at] : '\0';
        if (is_end ? c != ']' && c != '}' : c != '{') {
          scanner.Fail(LevelProblem::kChangedWhileRead, "", 0);
        }
        if (is_end) {
          scanner.depth_ = depth;
          return at;
        }
        ++scanner.next_followed_;
        ++depth;
        scanner.depth_ = depth;
        const size_t resume = scanner.OpenMember(text, at);
        if (resume != kWalkOn) return resume;
        end = at + 1;
        continue;
      }
      // Stage one over a run of blocks, then stage two over their brackets.
      // Following an index, the walk leaves a member's last block for the
      // next member the index names: its runs are one block.
      const size_t run_start = end & ~(kMarkBlockSize - 1);
      uint64_t run_brackets[kRunBlocks];
      size_t run_blocks = 1;
      if (run_start >= whole_blocks_end) {
        StringCarry exact = carry;
        const uint64_t ahead = ~uint64_t{0} << (end % kMarkBlockSize);
        run_brackets[0] =
            MarkBlockPortable(data + run_start, ahead & ~uint64_t{0} >> (run_start + kMarkBlockSize - size), exact)
                .brackets;
        carry = exact;
      } else if (kFollowing || end % kMarkBlockSize != 0) {
        // One block, which the walk enters inside, or a followed member's.
        const uint64_t ahead = ~uint64_t{0} << (end % kMarkBlockSize);
        StringCarry exact = carry;
        BlockMarks marks = MarkFast(data + run_start, ahead, carry);
        if (marks.stray_backslashes != 0) [[unlikely]] {
          marks = MarkBlockPortable(data + run_start, ahead, exact);
          carry = exact;
        }
        run_brackets[0] = marks.brackets;
      } else {
        run_blocks = MarkFastRun(data + run_start, std::min(next_run, (whole_blocks_end - run_start) / kMarkBlockSize),
                                 carry, run_brackets);
        if (run_blocks == 0) {
          // A backslash outside a string, which only the portable form reads.
          StringCarry exact = carry;
          run_brackets[0] = MarkBlockPortable(data + run_start, ~uint64_t{0}, exact).brackets;
          carry = exact;
          run_blocks = 1;
        }
        next_run = std::min(2 * next_run, kRunBlocks);
      }
      end = run_start + run_blocks * kMarkBlockSize;
      for (size_t run_block = 0; run_block < run_blocks; ++run_block) {
        const size_t block_start = run_start + run_block * kMarkBlockSize;
        // A handful of brackets a member: taken in order.
        for (uint64_t bits = run_brackets[run_block]; bits != 0; bits &= bits - 1) {
          const int bit = std::countr_zero(bits);
          const size_t at = block_start + static_cast<size_t>(bit);
          // "{" and "[" have the bit 0x02, "}" and "]" not.
          if ((data[at] & 2) != 0) {
            ++depth;
            if (kMembers && depth == array_depth + 1 && data[at] == '{') {
              scanner.depth_ = depth;
              size_t resume = scanner.OpenMember(text, at);
              if (resume != kWalkOn) return resume;
            }
          } else {
            scanner.depth_ = depth;
            if (depth == array_depth) return at;  // the array's own bracket
            --depth;
            if (kMembers && depth == array_depth && scanner.member_.brace != kNone) {
              scanner.CloseMember(at, listener);
              if (kFollowing) {
                end = at + 1;
                break;
              }
            }
          }
        }
      }
    }
    scanner.depth_ = depth;
    if (carry.in_string) {
      // The string goes on in the next text, perhaps right after a backslash.
      scanner.string_.open = true;
      scanner.string_.role = StringRole::kPlain;
      scanner.string_.escape = carry.escaped;
    }
    return size;
  }

  template <bool kFollowing, bool kMembers>
  static size_t RunPortable(LevelScanner& scanner, std::string_view text, size_t end, int64_t array_depth,
                            Listener& listener) {
    return Run<MarkBlock, MarkRun, kFollowing, kMembers>(scanner, text, end, array_depth, listener);
  }

#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  template <bool kFollowing, bool kMembers>
  __attribute__((target("avx2,pclmul,bmi,bmi2"))) static size_t RunAvx2(LevelScanner& scanner,
                                                                           std::string_view text, size_t end,
                                                                           int64_t array_depth, Listener& listener) {
    return Run<MarkBlockAvx2, MarkRunAvx2, kFollowing, kMembers>(scanner, text, end, array_depth, listener);
  }
#endif
};

size_t LevelScanner::WalkActions(std::string_view text, size_t pos, Listener& listener) {
  const bool following = followed_ != nullptr;
  const int64_t depth = actions_depth_;
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  if (avx2_) {
    return following ? ActionsWalk::RunAvx2<true, true>(*this, text, pos, depth, listener)
                     : ActionsWalk::RunAvx2<false, true>(*this, text, pos, depth, listener);
  }
#endif
  return following ? ActionsWalk::RunPortable<true, true>(*this, text, pos, depth, listener)
                   : ActionsWalk::RunPortable<false, true>(*this, text, pos, depth, listener);
}

size_t LevelScanner::WalkInnerValue(std::string_view text, size_t pos, Listener& listener) {
  // Up to the bracket that brings the reading back to the depth its keys
  // are read at.
  const int64_t depth = KeysDepth() + 1;
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  if (avx2_) return ActionsWalk::RunAvx2<false, false>(*this, text, pos, depth, listener);
#endif
  return ActionsWalk::RunPortable<false, false>(*this, text, pos, depth, listener);
}

[[gnu::always_inline]] inline size_t LevelScanner::OpenMember(std::string_view text, size_t brace) {
  member_.brace = base_ + brace;
  member_.reported = reading_ != Reading::kPathOnly;
  member_.floor_first = false;
  member_.floor.reset();
  // The look for the path alone passes over the whole member.
  member_.floor_key_seen = reading_ == Reading::kPathOnly;
  if (reading_ == Reading::kPathOnly) return kWalkOn;
  // Levels write nearly every member as { "floor": N, ...: read so, in a
  // compare and the digits, within the text. What does not fit is read by
  // ReadLeadingFloor, which reads this alike. The speed pass without
  // circles on the 9 MB letter level ran 60.6M instructions without this
  // and 59.3M with it (callgrind).
  constexpr std::string_view kUsual = " \"floor\": ";
  constexpr size_t kLongestUsual = 9;  // digits, as ScanFloorValue reads them at once
  const size_t at = brace + 1 + kUsual.size();
  if (text.size() > at + kLongestUsual && std::memcmp(text.data() + brace + 1, kUsual.data(), kUsual.size()) == 0) {
    const char* const digits = text.data() + at;
    size_t count = 0;
    int32_t floor = 0;
    for (; count < kLongestUsual; ++count) {
      const unsigned digit = static_cast<unsigned char>(digits[count]) - unsigned{'0'};
      if (digit > 9) break;
      floor = floor * 10 + static_cast<int32_t>(digit);
    }
    const size_t end = at + count;
    const char after = digits[count];
    if (end > at && (after == ',' || after == ' ' || after == '}')) {
      member_.floor_key_seen = true;
      member_.floor_first = true;
      member_.floor = floor;
      member_.floor_start = base_ + at;
      member_.floor_end = base_ + end;
      // By the floor first: most members stand far from every marked floor.
      // Passed over, a member costs the pass no call; the midspin pass's
      // look through the 9 MB letter level ran 42.9M instructions told of
      // every member, its copy 44.6M.
      if (const std::vector<uint8_t>* marks = reported_floors_) {
        if (static_cast<size_t>(floor) >= marks->size() || (*marks)[floor] == 0) {
          member_.reported = !PassesOver(text, end);
        } else if (recorded_ != nullptr) {
          recorded_->Add(base_ + brace);
        }
      }
      return kWalkOn;
    }
  }
  return OpenUnusualMember(text, brace);
}

size_t LevelScanner::OpenUnusualMember(std::string_view text, size_t brace) {
  if (recorded_ != nullptr) recorded_->Add(base_ + brace);
  size_t pos = ReadLeadingFloor(text, brace + 1);
  if (suspended_ || !member_.floor_key_seen) return pos;
  return kWalkOn;
}

bool LevelScanner::PassesOver(std::string_view text, size_t floor_end) const {
  if (!speed_events_too_) return true;
  // The type compared where levels write it, as ReadSpeedEvent compares
  // it; a member the compare does not settle (its type elsewhere, odd
  // spacing, the text ending first) is reported and read by its own keys.
  constexpr std::string_view kUsualKey = ", \"eventType\": ";
  constexpr std::string_view kSetSpeed = "\"SetSpeed\"";
  const char* const data = text.data();
  if (text.size() - floor_end < kUsualKey.size() + kSetSpeed.size() + 1) return false;
  if (std::memcmp(data + floor_end, kUsualKey.data(), kUsualKey.size()) != 0) return false;
  const char* const type = data + floor_end + kUsualKey.size();
  return *type == '"' && std::memcmp(type, kSetSpeed.data(), kSetSpeed.size()) != 0;
}

void LevelScanner::CloseMember(size_t brace, Listener& listener) {
  if (member_.reported) listener.OnMember(member_.brace, base_ + brace, member_.floor, member_.floor_start, member_.floor_end);
  member_.brace = kNone;
}

}  // namespace tiletune
