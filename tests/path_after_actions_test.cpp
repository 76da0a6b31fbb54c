// A level whose path stands after its actions array (a tool that writes its
// keys in another order) must say and write just what the same level with
// its path first does, the output with the path moved the same way; and a
// level read from a pipe keeps at most a bound of bytes before its path.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/level_error.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "passes/midspin/midspin_pass.h"
#include "passes/speed/speed_pass.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::Crlf;

// A level laid out with its path first, and how to move the path.
struct Layout {
  const char* name;
  std::string level;
  std::string path;       // the path member, key and value
  std::string separator;  // what follows it up to the next member
  std::string before;     // the path goes in front of this text's last occurrence
};

// `text` with `member` and the separator after it moved in front of the
// last occurrence of `before`, a separator in front of the member.
std::string Moved(std::string text, const std::string& member, const std::string& separator,
                  const std::string& before) {
  size_t at = text.find(member + separator);
  EXPECT_NE(at, std::string::npos) << member;
  text.erase(at, member.size() + separator.size());
  size_t to = text.rfind(before);
  EXPECT_NE(to, std::string::npos) << before;
  return text.insert(to, separator + member);
}

std::string MovedLevel(const Layout& layout) {
  return Moved(layout.level, layout.path, layout.separator, layout.before);
}

// The same move in the tool's output, whose line ends are CR LF.
std::string MovedOutput(const std::string& output, const Layout& layout) {
  return Moved(output, Crlf(layout.path), Crlf(layout.separator), Crlf(layout.before));
}

const std::string kDecorations = "\"decorations\":\n\t[\n\t\t{ \"floor\": 2, \"eventType\": \"AddDecoration\" }\n\t]";

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = [] {
    const std::string classic =
        "{\n\t\"pathData\": \"RRUR!RRUR!RR\", \n\t\"settings\":\n\t{\n\t\t\"version\": 5 , \n\t\t\"bpm\": 100 \n\t},"
        "\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 3, \"eventType\": \"MoveCamera\", \"angleOffset\": 0 },"
        "\n\t\t{ \"floor\": 4, \"eventType\": \"Twirl\" },"
        // Moved onto the midspin tile it would speed up the rest: the
        // midspin pass copies the level again, keeping its speed.
        "\n\t\t{ \"floor\": 9, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 200, "
        "\"angleOffset\": 0 },"
        "\n\t\t{ \"floor\": 8, \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"bpmMultiplier\": 2 }"
        "\n\t],\n\t" + kDecorations + "\n}\n";
    // The settings after the actions: their "bpm" still starts the speed.
    const std::string angles =
        "{\n  \"angleData\": [0, 90, 999, 180, 180, 999, 0, 45, 45.5, 0, -90],\n  \"actions\": [\n"
        "    {\"floor\": 2, \"eventType\": \"Flash\", \"angleOffset\": 1},\n"
        "    {\"floor\": 5, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 240}\n  ],\n"
        "  \"settings\": {\"bpm\": 120}\n}";
    const std::string one_line =
        "{\"pathData\":\"RR!RURR!RLLR\",\"settings\":{\"bpm\":150},\"actions\":[{\"floor\":1,\"eventType\":\"Twirl\"},"
        "{\"floor\":3,\"eventType\":\"MoveCamera\",\"angleOffset\":5}]}";
    return std::vector<Layout>{
        {"classic, path after the actions", classic, "\"pathData\": \"RRUR!RRUR!RR\"", ", \n\t",
         ",\n\t" + kDecorations},
        {"classic, path after the decorations", classic, "\"pathData\": \"RRUR!RRUR!RR\"", ", \n\t", "\n}"},
        {"angles, settings after the actions", angles, "\"angleData\": [0, 90, 999, 180, 180, 999, 0, 45, 45.5, 0, -90]",
         ",\n  ", "\n}"},
        {"one line, minified, path last", one_line, "\"pathData\":\"RR!RURR!RLLR\"", ",", "}"},
    };
  }();
  return layouts;
}

struct Outcome {
  int status;
  std::string out, err;
  std::map<std::string, std::string> files;  // every file but the level
};

Outcome RunOn(const std::string& level, bool file, const RunOptions& options, const std::string& answers) {
  testing::MemoryFileSystem fs;
  if (!file) fs.piped.insert(testing::kLevelName);
  fs.files[testing::kLevelName] = level;
  testing::FakeConsole console;
  std::istringstream in(answers);
  int status = RunTool(console, in, fs, options);
  fs.files.erase(testing::kLevelName);
  return {status, console.out, console.err, fs.files};
}

TEST(PathAfterActionsTest, BothPassesSayAndWriteWhatThePathFirstGives) {
  RunOptions midspin;
  midspin.pass = RunOptions::Pass::kMidspin;
  RunOptions speed;
  speed.pass = RunOptions::Pass::kSpeed;
  speed.circles = {{1, 6, 150}, {4, 9, 77.5}};
  speed.restore_bpm = true;
  for (RunOptions* options : {&midspin, &speed}) {
    options->level_name = testing::kLevelName;
    options->output_path = "out.adofai";
    options->changes_path = "c.csv";
    options->timeline_path = "t.csv";
  }
  RunOptions asked;
  asked.changes_path = "c.csv";
  struct Run {
    const char* name;
    const RunOptions& options;
    std::string answers;  // the file name is asked when no level is given
  };
  const Run runs[] = {
      {"midspin", midspin, ""},
      {"speed", speed, ""},
      {"answers, midspin", asked, std::string(testing::kLevelName) + "\n1\n"},
      {"answers, speed", asked, std::string(testing::kLevelName) + "\n2\n1\n2\n7\n133.25\n"},
  };
  for (const Layout& layout : Layouts()) {
    const std::string moved = MovedLevel(layout);
    ASSERT_NE(moved, layout.level);
    for (const Run& run : runs) {
      for (bool file : {true, false}) {
        Outcome own = RunOn(layout.level, file, run.options, run.answers);
        // Piped or not, the level is worked.
        ASSERT_EQ(own.status, 0) << layout.name << ", " << run.name << ": " << own.err;
        for (auto& [name, text] : own.files) {
          if (name.ends_with(".adofai")) text = MovedOutput(text, layout);
        }
        Outcome got = RunOn(moved, file, run.options, run.answers);
        std::string where = std::string(layout.name) + ", " + run.name + (file ? ", a file" : ", piped");
        EXPECT_EQ(got.status, own.status) << where;
        EXPECT_EQ(got.out, own.out) << where;
        EXPECT_EQ(got.err, own.err) << where;
        EXPECT_EQ(got.files, own.files) << where;
      }
    }
  }
}

// Answers one circle over every floor a circle may use.
class WholePath : public CircleSource {
 public:
  int32_t AskCircleCount(int32_t last_floor) override { return last_floor > 0 ? 1 : 0; }
  Circle AskCircle(int32_t, int32_t last_floor, CircleLimits&) override { return {1, last_floor, 150}; }
};

// The look reads the path wherever it stands and the copy passes over it,
// wherever the blocks fall. The midspin pass is told first whether to keep
// the level's speed, as the tool tells it.
std::string CopyWithPathReadFirst(const std::string& level, bool midspin, size_t block) {
  testing::StringSource path_in(level, 5);
  Path path;
  ReadLevelPath(path_in, path);
  testing::StringSource survey_in(level, 7);
  MidspinPass::Options options = MidspinPass::Decide(path, survey_in);
  PathTiles tiles = path.TakeTiles();
  WholePath circles;
  MidspinPass midspin_pass(nullptr, options);
  SpeedPass speed_pass(circles);
  LevelPass& pass = midspin ? static_cast<LevelPass&>(midspin_pass) : speed_pass;
  testing::StringSource in(level);
  testing::StringSink sink;
  LineWriter out(sink);
  LevelCopy(pass, out, {.block_size = block}).Run(in, &tiles);
  out.Flush();
  return sink.text();
}

TEST(PathAfterActionsTest, TheCopyIsAlikeInBlocksOfEverySize) {
  for (const Layout& layout : Layouts()) {
    const std::string moved = MovedLevel(layout);
    for (bool midspin : {true, false}) {
      const std::string expected =
          MovedOutput(CopyWithPathReadFirst(layout.level, midspin, BlockReader::kDefaultBlockSize), layout);
      for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, BlockReader::kDefaultBlockSize}) {
        EXPECT_EQ(CopyWithPathReadFirst(moved, midspin, block), expected)
            << layout.name << (midspin ? ", midspin" : ", speed") << ", blocks of " << block;
      }
    }
  }
}

// Input read once keeps every byte the look reads, so the path must begin
// within a bound; once it has begun it is read to its end, however long.
TEST(PathAfterActionsTest, ThePathMustBeginWithinTheBoundGiven) {
  const std::string actions = "\"actions\": [" + std::string(1000, ' ') + "{\"floor\": 1}], ";
  const std::string filler = "\"x\": \"" + std::string(1000, 'a') + "\", ";
  const std::string long_path = "\"pathData\": \"" + std::string(5000, 'R') + "\"";
  struct Case {
    const char* name;
    std::string level;
    LevelProblem problem;  // kNone: read
  };
  const Case cases[] = {
      {"actions first, within the bound", "{" + actions + "\"pathData\": \"RR\"}", LevelProblem::kNone},
      {"actions first, beyond it", "{" + actions + actions + "\"pathData\": \"RR\"}",
       LevelProblem::kPathAfterActionsTooFar},
      {"something else first, beyond it", "{" + filler + filler + "\"pathData\": \"RR\"}", LevelProblem::kPathTooFar},
      {"a path begun within it, longer than it", "{" + filler + long_path + "}", LevelProblem::kNone},
      {"no path at all, within it", "{" + actions + "\"settings\": {}}", LevelProblem::kNoPath},
  };
  for (const Case& c : cases) {
    for (size_t max_read : {1, 100, 1000}) {
      testing::StringSource in(c.level, max_read);
      Path path(/*keep_tiles=*/false);
      LevelProblem problem = LevelProblem::kNone;
      try {
        ReadLevelPath(in, path, 1500);
      } catch (const LevelError& error) {
        problem = error.problem();
      }
      EXPECT_EQ(problem, c.problem) << c.name << ", reads of " << max_read;
    }
  }
}

// From a pipe the tool keeps 64 MiB before the path, and names that bound
// when the path lies beyond it; a file of the same level is read through.
TEST(PathAfterActionsTest, APipeKeeps64MiBBeforeThePath) {
  std::string member = "{\"floor\": 1, \"eventType\": \"Flash\", \"x\": \"" + std::string(4000, 'a') + "\"},\n";
  std::string level = "{\"actions\": [\n";
  level.reserve(kLongestPipedBeforePath + (size_t{1} << 20));
  while (level.size() <= kLongestPipedBeforePath) level += member;
  level += "{\"floor\": 1}],\n\"pathData\": \"RR!R\"}\n";
  RunOptions options;
  options.level_name = testing::kLevelName;
  options.pass = RunOptions::Pass::kMidspin;
  options.language = Language::kEnglish;

  Outcome piped = RunOn(level, /*file=*/false, options, "");
  EXPECT_EQ(piped.status, 1);
  EXPECT_TRUE(piped.files.empty());
  EXPECT_EQ(piped.err,
            "Cannot read the level: its path (\"pathData\" or \"angleData\") stands after the \"actions\" array, "
            "beyond the first 64 MiB, which is as much of a level read from a pipe as is kept. Give the level as a "
            "file. No file was written.\n");

  Outcome file = RunOn(level, /*file=*/true, options, "");
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.files.count("less_midspin_bug.adofai"), 1u);
}

}  // namespace
}  // namespace tiletune
