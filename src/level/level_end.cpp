/*
 * Tests cheaply whether a level is whole, and reads it all only when in doubt. A tail ending in a
 * brace settles it; otherwise the source is rewound and run through an ordinary LevelCopy with a
 * pass that changes nothing. The facts from that run name the first thing missing, which is
 * thrown.
 */
#include "level/level_end.h"

#include <optional>
#include <string>

#include "io/line_writer.h"
#include "level/json_text.h"
#include "level/level_copy.h"
#include "level/level_pass.h"

namespace tiletune {

namespace {

// A pass that changes nothing: copying through it reads the whole level as
// every pass does, and refuses what every pass would refuse.
class NoPass final : public LevelPass {
 public:
  void OnLetterTiles(std::string_view) override {}
  void OnAngleTiles(std::span<const double>) override {}
  std::optional<int32_t> OnActionMember(const ActionMember&) override { return std::nullopt; }
  void OnActionsEnd(EventLineSink&) override {}
};

}  // namespace

bool EndsLikeALevel(std::string_view tail) {
  const size_t end = EndWithoutBlanks(tail);
  // An empty or all-blank tail gives 0, which must not reach `end - 1`.
  return end > 0 && tail[end - 1] == '}';
}

LevelProblem NotWholeProblem(const LevelFacts& facts) {
  // A file cut inside the actions array lacks both closings; testing in file order reports
  // kActionsUnclosed.
  if (!facts.actions_found) return LevelProblem::kNoActions;
  if (!facts.actions_closed) return LevelProblem::kActionsUnclosed;
  if (!facts.object_closed) return LevelProblem::kLevelUnclosed;
  return LevelProblem::kNone;
}

LevelFacts ReadWholeLevel(ByteSource& in) {
  NoPass pass;
  DiscardedBytes nowhere;
  LineWriter writer(nowhere);
  LevelCopy copy(pass, writer);
  return copy.Run(in);
}

void CheckLevelEnd(ByteSource& in) {
  std::string tail(kLevelTailSize, '\0');
  std::optional<size_t> got = in.ReadTail(tail.data(), tail.size());
  if (!got) return;
  // In a file shorter than the buffer, leftover NUL bytes would hide the brace.
  tail.resize(*got);
  // A source that cannot rewind goes unchecked.
  if (EndsLikeALevel(tail) || !in.Rewind()) return;
  LevelProblem problem = NotWholeProblem(ReadWholeLevel(in));
  if (problem != LevelProblem::kNone) throw LevelError(problem, "", 0);
}

}  // namespace tiletune
