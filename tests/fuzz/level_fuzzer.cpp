// Fuzz target: one whole run of the tool, in memory, on any level text and
// any answers, so that malformed, truncated or binary levels and nonsense
// answers (refused circles included) are all driven through both passes.
//
// Layout of a fuzz input:
//   byte 0      the pass: odd runs the midspin pass (answer 1), even the
//               speed pass (answer 2); '1' and '2' read as what they pick.
//               Bit 2 set: a dry run, which must write nothing
//   bytes 1..   the level, up to the last NUL byte of the input
//   the rest    the answers to the questions after the pass (circle count,
//               start, end, BPM, ...), exactly as typed
// An input without a NUL byte is all level and has no answers. The level may
// hold NUL bytes itself: only the last one splits.
//
// Besides the sanitizers, every run checks what is cheap to know without a
// second implementation of the passes, and aborts when it fails:
//   - the exit status is 0 or 1, a failed run leaves no output file, and no
//     pending output outlives the run;
//   - a level that is not whole (no readable path before its actions, no
//     closed actions array, no closed top-level object) is refused;
//   - a whole level the pass has nothing to change (no "!" in the path for
//     the midspin pass, no closing line for the speed pass) comes out as
//     the input with every line end turned into CR LF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/tool_run.h"
#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "level/level_error.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"
#include "test_support.h"

namespace {

using tiletune::testing::FakeConsole;
using tiletune::testing::MemoryFileSystem;

constexpr char kLevelName[] = "level.adofai";

// Every closing line repeats all the midspin pairs, and every circle may
// span the whole path, so the output can grow with the square of the input.
// That is what such a level asks for, not a fault; past this size the write
// fails, as on a full disk, and the fuzzer moves on to the next input.
constexpr long kMaxOutputBytes = 16L << 20;

// Each circle costs a few answer bytes and may sweep every tile, so the work
// of the speed pass grows with answer bytes times level bytes. Answers past
// this product are dropped, which keeps every input well inside the per-input
// time limit however large -max_len is; at -max_len=8192 it never bites.
constexpr size_t kMaxAnswerTimesLevelBytes = size_t{1} << 26;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "level_fuzzer: %s\n", what);
  std::abort();
}

// What the reader sees in a level, independent of any pass.
class Survey : public tiletune::LevelPass {
 public:
  void OnLetterTiles(std::string_view letters) override {
    midspin_in_path = midspin_in_path || letters.find('!') != std::string_view::npos;
  }
  void OnAngleTiles(std::span<const double> headings) override {
    for (double heading : headings) midspin_in_path = midspin_in_path || heading == tiletune::kMidspinHeading;
  }
  std::optional<int32_t> OnActionMember(const tiletune::ActionMember&) override { return std::nullopt; }
  void OnActionsEnd(tiletune::EventLineSink&) override { actions_end = true; }

  bool readable = true;
  bool whole = false;
  bool midspin_in_path = false;
  bool actions_end = false;
};

Survey SurveyLevel(const std::string& level) {
  tiletune::testing::StringSink sink;
  tiletune::LineWriter out(sink);
  Survey survey;
  tiletune::LevelCopy copy(survey, out);
  try {
    // As the tool reads it: the path first, wherever it stands at the top
    // level, then the copy with its tiles.
    tiletune::testing::StringSource look(level);
    tiletune::Path path;
    tiletune::ReadLevelPath(look, path);
    // A path of no tile is refused as leaving neither pass anything to do.
    if (path.tile_count() == 0) {
      survey.readable = false;
      return survey;
    }
    tiletune::PathTiles tiles = path.TakeTiles();
    tiletune::testing::StringSource source(level);
    tiletune::LevelFacts facts = copy.Run(source, &tiles);
    survey.whole = facts.actions_closed && facts.object_closed;  // the path was read above
  } catch (const tiletune::LevelError&) {
    survey.readable = false;
  }
  return survey;
}

// The input with LF and CR LF line ends both written as CR LF; a CR that is
// not right before a LF is line content and stays as it is.
std::string WithCrlfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool midspin = data[0] % 2 == 1;
  const bool dry_run = (data[0] & 4) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t split = rest.rfind('\0');
  std::string level(split == std::string_view::npos ? rest : rest.substr(0, split));
  std::string answers(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));
  answers.resize(std::min(answers.size(), kMaxAnswerTimesLevelBytes / (level.size() + 1)));

  MemoryFileSystem fs;
  fs.files[kLevelName] = level;
  fs.room = kMaxOutputBytes;
  FakeConsole console;
  std::istringstream in((midspin ? "1\n" : "2\n") + answers);
  tiletune::RunOptions options;
  options.level_name = kLevelName;
  options.dry_run = dry_run;
  int status = tiletune::RunTool(console, in, fs, options);

  const char* output_name = midspin ? tiletune::kMidspinOutputName : tiletune::kSpeedOutputName;
  auto output = fs.files.find(output_name);
  Require(status == 0 || status == 1, "exit status is neither 0 nor 1");
  Require(fs.pending_count() == 0, "a pending output outlived the run");
  if (dry_run) {
    Require(output == fs.files.end(), "a dry run wrote a file");
    return 0;
  }
  Require((status == 0) == (output != fs.files.end()), "an output file exists exactly when the run succeeds");

  // Asking for the times changes nothing else the run writes.
  if ((data[0] & 8) != 0) {
    MemoryFileSystem timed_fs;
    timed_fs.files[kLevelName] = level;
    timed_fs.room = kMaxOutputBytes;
    FakeConsole timed_console;
    std::istringstream timed_in((midspin ? "1\n" : "2\n") + answers);
    options.times_path = "times.csv";
    int timed_status = tiletune::RunTool(timed_console, timed_in, timed_fs, options);
    Require(timed_status == status, "asking for the times changed the exit status");
    auto timed_output = timed_fs.files.find(output_name);
    Require((timed_output != timed_fs.files.end() && timed_output->second == output->second) || status != 0,
            "asking for the times changed the output");
    Require((timed_fs.files.count("times.csv") == 1) == (status == 0), "the times exist exactly when the run succeeds");
  }

  Survey survey = SurveyLevel(level);
  Require((survey.readable && survey.whole) || status == 1, "a level that is not whole was processed");
  bool nothing_to_change = survey.readable && survey.whole && (midspin ? !survey.midspin_in_path : !survey.actions_end);
  if (nothing_to_change) {
    Require(status == 0, "a level the pass leaves alone failed");
    Require(output->second == WithCrlfLineEnds(level), "a level the pass leaves alone changed");
  }
  return 0;
}
