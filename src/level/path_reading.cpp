#include "level/path_reading.h"

#include <algorithm>
#include <limits>

#include "level/level_pass.h"
#include "level/level_error.h"
#include "level/level_reader.h"
#include "level/level_scanner.h"

namespace tiletune {

namespace {

constexpr size_t kPathBlockSize = size_t{64} << 10;

// Hands on the path's tiles and nothing else.
class PathOnly : public LevelScanner::Listener {
 public:
  explicit PathOnly(PathListener& tiles) : tiles_(tiles) {}
  void OnLetterTiles(std::string_view letters) override { tiles_.OnLetterTiles(letters); }
  void OnAngleTiles(std::span<const double> headings) override { tiles_.OnAngleTiles(headings); }
  void OnMember(uint64_t, uint64_t, std::optional<int32_t>, uint64_t, uint64_t) override {}
  void OnActionsEnd(uint64_t) override {}

 private:
  PathListener& tiles_;
};

}  // namespace

void ReadLevelPath(ByteSource& in, PathListener& tiles, size_t longest_before_path) {
  PathOnly listener(tiles);
  // Small blocks: the path usually stands in the first few kilobytes, and
  // the copy reads the file again from its start.
  LevelReader reader(in, kPathBlockSize);
  LevelScanner& scanner = reader.scanner();
  scanner.LookForPathOnly();
  bool more = true;
  while (more) {
    // reader.end(): every byte read so far.
    if (reader.end() >= longest_before_path && !scanner.path_begun()) {
      throw LevelError(scanner.facts().actions_found ? LevelProblem::kPathAfterActionsTooFar
                                                     : LevelProblem::kPathTooFar,
                       "", 0);
    }
    // Nothing is held but a token that may go on in the next block.
    more = reader.Advance(reader.scanned(), listener);
    if (scanner.facts().path_found) return;
    if (scanner.done()) break;
  }
  if (!scanner.done()) scanner.Finish();
  throw LevelError(LevelProblem::kNoPath, "", 0);
}

}  // namespace tiletune
