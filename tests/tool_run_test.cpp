#include "app/tool_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pass_cases.h"
#include "test_support.h"

namespace tiletune {
namespace {

using testing::Crlf;
using testing::FakeConsole;
using testing::MemoryFileSystem;
using testing::RunOnLevel;

constexpr char kAskFile[] = "파일이름 입력 확장명까지 : ";
constexpr char kAskPass[] = "1. 탭드시러 2. 법진귀찮 : ";
// The closing message, and the line feed that ends standard output.
constexpr char kDone[] = "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.\n";

TEST(ToolRunTest, PassChoiceNamesTheOutput) {
  const std::string level = testing::MakeLevel("RRUL", {});
  for (const char* answer : {"1", "2", "0", "7", "-1", "+1"}) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = level;
    FakeConsole console;
    std::string answers = std::string("level.adofai\n") + answer + "\n0\n";
    std::istringstream in(answers);
    ASSERT_EQ(RunTool(console, in, fs), 0) << answer;
    bool midspin = std::string(answer) == "1" || std::string(answer) == "+1";
    EXPECT_EQ(fs.files.count("less_midspin_bug.adofai"), midspin ? 1u : 0u) << answer;
    EXPECT_EQ(fs.files.count("get_speed.adofai"), midspin ? 0u : 1u) << answer;
  }
}

TEST(ToolRunTest, UnchangedLevelsAreCopiedWithCrLfLineEnds) {
  // Levels the passes leave alone: no midspin tiles for the midspin pass,
  // and no closing line for the speed pass.
  const std::string long_line = "\t\"x\": \"" + std::string(120'000, 'y') + "\",";
  const std::string nul_line = std::string("\t\"n\": \"a\0b\",", 12);
  struct Case {
    const char* name;
    std::string level;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"lf", "{\n\t\"pathData\": \"RU\",\n}\n", "{\r\n\t\"pathData\": \"RU\",\r\n}\r\n"},
      {"crlf", "{\r\n\t\"pathData\": \"RU\",\r\n}\r\n", "{\r\n\t\"pathData\": \"RU\",\r\n}\r\n"},
      {"mixed", "{\r\n\"pathData\": \"RU\"\n}\r\n", "{\r\n\"pathData\": \"RU\"\r\n}\r\n"},
      {"no final line end", "{\n}", "{\r\n}"},
      {"byte-order mark", "\xEF\xBB\xBF{\n}\n", "\xEF\xBB\xBF{\r\n}\r\n"},
      {"long line", "{\n" + long_line + "\n}\n", "{\r\n" + long_line + "\r\n}\r\n"},
      {"nul bytes", "{\n" + nul_line + "\n}\n", "{\r\n" + nul_line + "\r\n}\r\n"},
      {"lone cr", "a\rb\n", "a\rb\r\n"},
      {"empty", "", ""},
      {"actions never open", "\"pathData\": \"R!\",\n\"actions\":\n\t]\n", "\"pathData\": \"R!\",\r\n\"actions\":\r\n\t]\r\n"},
  };
  for (const auto& c : cases) {
    for (const char* pass : {"1\n", "2\n"}) {
      auto result = RunOnLevel(c.level, pass);
      ASSERT_EQ(result.status, 0) << c.name << result.err;
      EXPECT_EQ(result.output, c.expected) << c.name << ", pass " << pass;
      EXPECT_EQ(result.out, std::string(kAskFile) + kAskPass + kDone) << c.name;
    }
  }
}

TEST(ToolRunTest, ErrorsLeaveNoOutputAndAnEarlierOneIntact) {
  const std::string level = testing::MakeLevel("RRURR", {});
  struct Case {
    const char* name;
    std::string answers;
    const char* existing_output;  // an earlier output file of the pass
    long fail_write_after;
    bool output_read_only;
    std::string out;  // standard output
  };
  const std::string file_and_pass = std::string(kAskFile) + kAskPass + "\n";
  const std::vector<Case> cases = {
      {"missing input", "missing.adofai\n2\n", nullptr, -1, false, std::string(kAskFile) + "\n"},
      {"answers end before the file name", "", nullptr, -1, false, std::string(kAskFile) + "\n"},
      {"answers end before the pass", "level.adofai\n", "old", -1, false, file_and_pass},
      {"answers end during the circles", "level.adofai\n2\n1\n1\n4\n", "old", -1, false,
       std::string(kAskFile) + kAskPass + "마법진의 개수는 : 1번째 마법진의 시작타일은? : 1번째 마법진의 끝타일은? : "
                       "1번째 마법진의 브픔은? : \n"},
      {"input is the output", "get_speed.adofai\n2\n", "old", -1, false, file_and_pass},
      {"output cannot be created", "level.adofai\n1\n", nullptr, -1, true, file_and_pass},
      {"output fails while written", "level.adofai\n1\n", "old", 10, false, file_and_pass},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = level;
    const std::string output_name =
        c.answers.find("\n1\n") != std::string::npos && c.answers.find("\n2\n") == std::string::npos
            ? "less_midspin_bug.adofai"
            : "get_speed.adofai";
    if (c.existing_output) fs.files[output_name] = c.existing_output;
    if (c.output_read_only) fs.read_only[output_name] = true;
    fs.fail_write_after = c.fail_write_after;
    FakeConsole console;
    std::istringstream in(c.answers);
    EXPECT_EQ(RunTool(console, in, fs), 1) << c.name;
    EXPECT_EQ(console.out, c.out) << c.name;
    EXPECT_NE(console.err, "") << c.name;
    EXPECT_EQ(fs.pending_count, 0) << c.name;
    EXPECT_EQ(fs.files.size(), 1u + (c.existing_output ? 1 : 0)) << c.name;
    if (c.existing_output) {
      EXPECT_EQ(fs.files[output_name], c.existing_output) << c.name;
    }
  }
}

TEST(ToolRunTest, InteractiveRunsWaitForAKeyAfterTheEndOrAnError) {
  for (bool interactive : {false, true}) {
    for (const char* answers : {"level.adofai\n1\n", "missing\n"}) {
      MemoryFileSystem fs;
      fs.files["level.adofai"] = "{\n}\n";
      FakeConsole console;
      console.interactive = interactive;
      std::istringstream in(answers);
      RunTool(console, in, fs);
      EXPECT_EQ(console.keys_waited, interactive ? 1 : 0) << answers;
    }
  }
}

TEST(ToolRunTest, ALevelNameGivenUpFrontSkipsTheQuestion) {
  MemoryFileSystem fs;
  fs.files["given.adofai"] = "{\n}\n";
  FakeConsole console;
  std::istringstream in("1\n");
  EXPECT_EQ(RunTool(console, in, fs, {std::string("given.adofai"), std::nullopt}), 0);
  EXPECT_EQ(console.out, std::string(kAskPass) + kDone);
  EXPECT_EQ(fs.files["less_midspin_bug.adofai"], "{\r\n}\r\n");
}

TEST(ToolRunTest, ANonNumberIsAskedAgain) {
  auto result = RunOnLevel("{\n}\n", "two\n 1\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string(kAskFile) + kAskPass + kAskPass + kDone);
  EXPECT_TRUE(result.has_output);
}

// A person at a terminal: a wrong name or an empty answer gets the question
// again, an error says that it waits for a key, and no message starts on a
// prompt's line.
TEST(ToolRunTest, AtATerminal) {
  struct Case {
    const char* name;
    std::string answers;
    int status;
    std::string out;
    std::vector<std::string> err;  // pieces of standard error, in order
  };
  const std::string file(kAskFile), pass(kAskPass);
  const std::vector<Case> cases = {
      {"a wrong name is asked again", " 'missing.adofai' \nlevel.adofai\n1\n", 0, file + file + pass + kDone,
       {"\"missing.adofai\"", "less_midspin_bug.adofai"}},
      {"an empty answer shows the question again", "level.adofai\n\n  \n1\n", 0, file + pass + pass + pass + kDone,
       {}},
      {"an error waits for a key and says so", "missing\n", 1, file + file + "\n",
       {"\"missing\"", "입력이 끝나서", "아무 키나 누르면 종료합니다."}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = testing::MakeLevel("RR!R", {});
    FakeConsole console;
    console.interactive = true;
    std::istringstream in(c.answers);
    EXPECT_EQ(RunTool(console, in, fs), c.status) << c.name;
    EXPECT_EQ(console.out, c.out) << c.name;
    EXPECT_EQ(console.keys_waited, 1) << c.name;
    size_t at = 0;
    for (const auto& piece : c.err) {
      at = console.err.find(piece, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << piece << " in " << console.err;
    }
  }
  // Piped, the same empty line is skipped without a word.
  auto piped = RunOnLevel(testing::MakeLevel("RR!R", {}), "\n  \n1\n");
  EXPECT_EQ(piped.out, file + pass + kDone);
}

TEST(ToolRunTest, TellsWhereTheOutputWentAndWhatChanged) {
  using testing::CameraLine;
  auto midspin = RunOnLevel(testing::MakeLevel("RR!R!R", {CameraLine("2"), CameraLine("4"), CameraLine("1")}), "1\n");
  ASSERT_EQ(midspin.status, 0);
  EXPECT_NE(midspin.err.find("/memory/less_midspin_bug.adofai"), std::string::npos) << midspin.err;
  EXPECT_NE(midspin.err.find("미드스핀 타일 2개: 이벤트 2개를 옮기고 속도 배율 쌍 2개"), std::string::npos)
      << midspin.err;
  auto speed = RunOnLevel(testing::MakeLevel("RRURR", {}), "2\n2\n1\n4\n100\n3\n3\n100\n");
  EXPECT_NE(speed.err.find("1번째 마법진 (1~4번 타일): BPM 이벤트 4개"), std::string::npos) << speed.err;
  EXPECT_NE(speed.err.find("2번째 마법진 (3~3번 타일): BPM 이벤트 1개"), std::string::npos) << speed.err;
  EXPECT_NE(speed.err.find("BPM 이벤트를 모두 5개"), std::string::npos) << speed.err;
  // What the reader did not find, so an untouched copy is not taken for a
  // processed level.
  auto untouched = RunOnLevel("{\n\t\"pathData\": \"RR!R\"\n}\n", "1\n");
  EXPECT_NE(untouched.err.find("\"actions\" 배열을 찾지 못해서"), std::string::npos) << untouched.err;
}

TEST(ToolRunTest, AnOutputNameOrDirectoryMayBeChosen) {
  struct Case {
    const char* output;
    bool is_directory;
    const char* written;  // nullptr: refused
  };
  const Case cases[] = {
      {"out/mine.adofai", false, "out/mine.adofai"},
      {"out", true, "out/less_midspin_bug.adofai"},
      {"out/", true, "out/less_midspin_bug.adofai"},
      {"level.adofai", false, nullptr},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = testing::MakeLevel("R!R", {});
    if (c.is_directory) fs.directories[c.output] = true;
    FakeConsole console;
    std::istringstream in("1\n");
    int status = RunTool(console, in, fs, {std::string("level.adofai"), std::string(c.output)});
    EXPECT_EQ(status, c.written ? 0 : 1) << c.output;
    if (c.written) {
      EXPECT_EQ(fs.files.count(c.written), 1u) << c.output;
      EXPECT_NE(console.err.find(std::string("/memory/") + c.written), std::string::npos) << console.err;
    } else {
      EXPECT_EQ(fs.files["level.adofai"], testing::MakeLevel("R!R", {}));
    }
    EXPECT_EQ(fs.files.count("less_midspin_bug.adofai"), 0u) << c.output;
  }
}

}  // namespace
}  // namespace tiletune
