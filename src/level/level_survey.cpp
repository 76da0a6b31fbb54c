/*
 * Reads a level block by block without writing, while a listener turns the scanner's offsets into
 * member text for the pass. The scanner is set up before the first block is read; the loop then
 * runs until the listener has seen the array end, the input gives out or a limit is passed.
 */
#include "level/level_survey.h"

#include <algorithm>

#include "io/block_reader.h"
#include "level/level_error.h"
#include "level/level_reader.h"
#include "level/level_scanner.h"

namespace tiletune {

namespace {

// Hands the pass what the copy would, up to the array's end and nothing
// after it (the scanner goes on through the rest of its block).
class Survey : public LevelScanner::Listener {
 public:
  Survey(LevelReader& reader, LevelPass& pass) : reader_(reader), pass_(pass) {}

  void OnLetterTiles(std::string_view) override {}
  void OnAngleTiles(std::span<const double>) override {}
  void OnMember(uint64_t open, uint64_t close, std::optional<int32_t> floor, uint64_t /*floor_start*/,
                uint64_t floor_end) override {
    if (ended_) return;
    // Offsets count from the input's start, the view from the text's: with base 64, a member from
    // 100 to 129 is substr(36, 30), both braces included. The floor's end is passed on relative to
    // the opening brace, or as 0 without a floor.
    std::string_view text = reader_.text().substr(static_cast<size_t>(open - reader_.base()),
                                                  static_cast<size_t>(close + 1 - open));
    pass_.OnActionMember({text, floor, floor ? static_cast<size_t>(floor_end - open) : 0,
                          reader_.scanner().member_floor_first()});
  }
  void OnActionsEnd(uint64_t) override { ended_ = true; }
  void OnSettingsBpm(double bpm) override {
    if (!ended_) pass_.OnSettingsBpm(bpm);
  }

  bool ended() const { return ended_; }

 private:
  LevelReader& reader_;
  LevelPass& pass_;
  bool ended_ = false;
};

}  // namespace

bool SurveyActions(ByteSource& in, LevelPass& pass, const SurveyLimits& limits,
                   const std::vector<uint8_t>* floors, MemberIndex* index) {
  LevelReader reader(in, BlockReader::kDefaultBlockSize);
  LevelScanner& scanner = reader.scanner();
  scanner.SkipPathTiles();
  if (floors != nullptr) scanner.ReportOnlyMembersOn(floors, /*speed_events_too=*/true);
  scanner.RecordMembersInto(index);
  Survey survey(reader, pass);
  try {
    for (;;) {
      // Only an open member is kept: nothing is written.
      uint64_t keep = std::min(reader.scanned(), scanner.held_from());
      // What lies from `keep` to the end stays in memory, so a member that never closes is given
      // up here instead of growing the text.
      if (reader.end() - keep > limits.longest_member || reader.end() > limits.longest_read) return false;
      bool more = reader.Advance(keep, survey);
      // Asked before `more`, since the closing bracket may stand in the last block.
      if (survey.ended()) return true;
      if (!more || scanner.done()) return false;
    }
  } catch (const LevelError&) {
    return false;
  }
}

}  // namespace tiletune
