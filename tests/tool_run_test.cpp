#include "app/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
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

// The prompts do not end their line, so a piped run that stops at a question leaves the prompts
// asked so far and one line feed in standard output. The expected texts below are built that way
// and compared byte for byte.
constexpr char kAskFile[] = "파일이름 입력 확장명까지 : ";
constexpr char kAskPass[] = "1. 탭드시러 2. 법진귀찮 : ";
// The closing message, and the line feed that ends standard output.
constexpr char kDone[] = "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.\n";

// Of these answers 1 and +1 pick the midspin pass, as a sign is read as part of the number. The
// other numbers, 0, 7 and -1 among them, fall to the speed pass instead of being refused.
TEST(ToolRunTest, PassChoiceNamesTheOutput) {
  const std::string level = testing::MakeLevel("RRUL", {});
  for (const char* answer : {"1", "2", "0", "7", "-1", "+1"}) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = level;
    FakeConsole console;
    // The last 0 answers the speed pass's question for the number of circles. The midspin pass
    // asks nothing more, so there the line stays unread and must not disturb the run.
    std::string answers = std::string("level.adofai\n") + answer + "\n0\n";
    std::istringstream in(answers);
    ASSERT_EQ(RunTool(console, in, fs), 0) << answer;
    bool midspin = std::string(answer) == "1" || std::string(answer) == "+1";
    EXPECT_EQ(fs.files.count("less_midspin_bug.adofai"), midspin ? 1u : 0u) << answer;
    EXPECT_EQ(fs.files.count("get_speed.adofai"), midspin ? 0u : 1u) << answer;
  }
}

// Even a level with nothing to change is not copied byte for byte: a bare line feed becomes CR LF,
// an existing CR LF is not doubled, a CR in the middle of a line stays, and a last line without an
// end gets none. The same holds after the level's closing brace, where the copy still goes on.
TEST(ToolRunTest, UnchangedLevelsAreCopiedWithCrLfLineEnds) {
  // Levels the passes leave alone: no midspin tiles for the midspin pass,
  // and no circle for the speed pass.
  const std::string long_line = "\t\"x\": \"" + std::string(120'000, 'y') + "\",";
  // The length is given because the literal holds a NUL: built from the bare literal, the string
  // would stop after the letter a. The twelve characters count the tab as the first and the comma
  // as the last.
  const std::string nul_line = std::string("\t\"n\": \"a\0b\",", 12);
  const std::string level = "{\n\t\"pathData\": \"RU\",\n\t\"actions\": []\n}\n";
  const std::string written = "{\r\n\t\"pathData\": \"RU\",\r\n\t\"actions\": []\r\n}\r\n";
  struct Case {
    const char* name;
    std::string level;
    std::string expected;
  };
  // Taking substr(1) drops the opening brace but keeps the line end after it, so the long line and
  // the NUL line become the first member inside the object. The expected text is cut from the CR
  // LF form in the same way, which keeps the two in step.
  const std::vector<Case> cases = {
      {"lf", level, written},
      {"crlf", written, written},
      {"mixed", "{\r\n\"pathData\": \"RU\", \"actions\": []\n}\r\n", "{\r\n\"pathData\": \"RU\", \"actions\": []\r\n}\r\n"},
      {"no final line end", "{\"pathData\": \"RU\", \"actions\": []\n}", "{\"pathData\": \"RU\", \"actions\": []\r\n}"},
      {"byte-order mark", "\xEF\xBB\xBF" + level, "\xEF\xBB\xBF" + written},
      {"long line", "{\n" + long_line + level.substr(1), "{\r\n" + long_line + written.substr(1)},
      {"nul bytes", "{\n" + nul_line + level.substr(1), "{\r\n" + nul_line + written.substr(1)},
      {"lone cr", "a\rb\n" + level, "a\rb\r\n" + written},
      {"bytes after the level stay as they are", level + "x]}\n\"", written + "x]}\r\n\""},
  };
  for (const auto& c : cases) {
    for (const char* pass : {"1\n", "2\n0\n"}) {
      auto result = RunOnLevel(c.level, pass);
      ASSERT_EQ(result.status, 0) << c.name << result.err;
      EXPECT_EQ(result.output, c.expected) << c.name << ", pass " << pass;
    }
  }
}

// What is not a whole level is refused with no file: a file without a path
// before its actions as soon as it is opened, one that ends too early once
// its end is reached.
TEST(ToolRunTest, WhatIsNotAWholeLevelIsRefused) {
  // The message is a piece to look for in standard error, not the whole of it, because a level
  // refused after the pass question has already had the facts of its path printed there.
  struct Case {
    const char* name;
    std::string level;
    bool before_the_pass;  // refused before the pass question
    const char* message;   // a piece of standard error
    bool actions_closed = false;  // the speed pass asked for its circles
  };
  const std::string not_a_level = "레벨 파일이 아닙니다";
  // The picture needs its length of 18 spelled out, as its bytes hold NULs that would end the
  // string early. In the two cases with a misplaced path, one inside the settings after the
  // actions and one in a second object, the path is there but comes too late to count, so the
  // refusal is the same as for no path.
  const std::vector<Case> cases = {
      {"an empty file", "", true, "레벨 파일이 아닙니다"},
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR{\"", 18), true, "레벨 파일이 아닙니다"},
      {"a text file", "just some notes\n", true, "레벨 파일이 아닙니다"},
      {"no path before the actions nor after", "{\"actions\": [],\n\"settings\": {\"pathData\": \"RR\"}}\n",
       true, "레벨 파일이 아닙니다: \"actions\" 배열 앞에 경로"},
      {"a path only after the top-level object", "{\"actions\": []}\n{\"pathData\": \"RR\"}\n", true,
       "레벨 파일이 아닙니다: \"actions\" 배열 앞에 경로"},
      {"a bad angle list", "{\"angleData\": [0, x],\n\"actions\": []}\n", true, "\"angleData\"에 숫자가 아닌"},
      {"a path cut short", "{\"pathData\": \"RRUL", true, "\"pathData\" 문자열이 끝나기 전에"},
      {"no actions array", "{\"pathData\": \"RR!R\"}\n", false, "\"actions\" 배열이 없습니다"},
      {"actions that are not an array", "{\"pathData\": \"RR!R\", \"actions\": 5}\n", false,
       "\"actions\" 배열이 없습니다"},
      {"an actions array that never closes", "{\"pathData\": \"RR!R\",\n\"actions\": [\n{\"floor\": 1},\n", false,
       "\"actions\" 배열이 닫히기 전에"},
      {"cut inside the decorations", "{\"pathData\": \"RR!R\",\n\"actions\": [],\n\"decorations\": [\n{\"floor\": 1}",
       false, "마지막 \"}\" 전에", true},
      {"cut right after the actions", "{\"pathData\": \"RR!R\",\n\"actions\": []\n", false, "마지막 \"}\" 전에",
       true},
  };
  for (const auto& c : cases) {
    for (const char* pass : {"1\n", "2\n0\n"}) {
      auto result = RunOnLevel(c.level, pass);
      EXPECT_EQ(result.status, 1) << c.name;
      EXPECT_FALSE(result.has_output) << c.name;
      // The speed pass asks for its circles once the actions array has closed. A level cut inside
      // that array therefore ends with the file and pass prompts alone, while one cut later shows
      // the circle question as well. The midspin pass has nothing to ask, so it never adds that
      // prompt.
      bool circles_asked = c.actions_closed && pass[0] == '2';
      EXPECT_EQ(result.out, std::string(kAskFile) + (c.before_the_pass ? "" : kAskPass) +
                                (circles_asked ? "마법진의 개수는 : " : "") + "\n")
          << c.name;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    }
  }
}

// A level on disk that was cut short is refused before the first question
// about it, in the words the end of its copy would use: at a terminal the
// file question comes again, from a script the run ends. A cut right after
// an event, which the file's end cannot show, is still found at the end;
// text after a whole level's object keeps it a level.
TEST(ToolRunTest, ALevelCutShortOnDiskIsRefusedAtTheFileQuestion) {
  const std::string level =
      "{\n\t\"pathData\": \"RRUR!R\",\n\t\"settings\": { \"bpm\": 100 },\n\t\"actions\": [\n"
      "\t\t{ \"floor\": 2, \"eventType\": \"Twirl\" },\n"
      "\t\t{ \"floor\": 3, \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": 120 }\n\t],\n"
      "\t\"decorations\": [\n\t\t{ \"floor\": 1, \"eventType\": \"AddDecoration\" }\n\t]\n}\n";
  // Returns the level up to and including the first place where the piece stands, so the piece
  // must occur in the level and its first occurrence must be the one meant. For example, "\t],\n"
  // stops just behind the bracket that closes the actions, before the decorations begin.
  auto cut_after = [&](std::string_view piece) { return level.substr(0, level.find(piece) + piece.size()); };
  const std::string actions_open[] = {
      "레벨을 읽을 수 없습니다: \"actions\" 배열이 닫히기 전에 파일이 끝납니다. 파일이 잘린 것 같습니다. "
      "파일을 만들지 않았습니다.",
      "Cannot read the level: the file ends before the \"actions\" array closes. The file seems to be cut short. "
      "No file was written."};
  const std::string level_open[] = {
      "레벨을 읽을 수 없습니다: 레벨의 마지막 \"}\" 전에 파일이 끝납니다. 파일이 잘린 것 같습니다. "
      "파일을 만들지 않았습니다.",
      "Cannot read the level: the file ends before the level's last \"}\". The file seems to be cut short. "
      "No file was written."};
  struct Case {
    const char* name;
    std::string level;
    std::string message[2];  // Korean, English
    bool at_once;            // refused before the pass question
  };
  const Case cases[] = {
      {"inside the path", cut_after("\"RRU"),
       {"레벨을 읽을 수 없습니다: 2번째 줄: \"pathData\" 문자열이 끝나기 전에 파일이 끝납니다. 파일을 만들지 않았습니다.",
        "Cannot read the level: line 2: the file ends before the \"pathData\" string does. No file was written."},
       true},
      {"inside an event", cut_after("\"SetSp"), {actions_open[0], actions_open[1]}, true},
      {"after the actions", cut_after("\t],\n"), {level_open[0], level_open[1]}, true},
      {"just before the last brace", level.substr(0, level.rfind('}')), {level_open[0], level_open[1]}, true},
      {"right after an event", cut_after("\"Twirl\" }"), {actions_open[0], actions_open[1]}, false},
  };
  for (const auto& c : cases) {
    for (Language language : {Language::kKorean, Language::kEnglish}) {
      const Texts texts(language);
      // The comparison serves as the index: false is 0 for Korean, true is 1 for English. The
      // messages of each case must keep that order.
      const std::string& message = c.message[language == Language::kEnglish];
      const std::string shown = std::string(c.name) + (language == Language::kEnglish ? ", en" : ", ko");
      RunOptions options;
      options.language = language;
      for (bool terminal : {false, true}) {
        MemoryFileSystem fs;
        // With on_disk set, the file system hands out a FileLikeSource, whose ReadTail shows the
        // end of the file. Without it a cut behind the path would come to light after the pass
        // question, as in the test before this one.
        fs.on_disk = true;
        fs.files["cut.adofai"] = c.level;
        fs.files["whole.adofai"] = level;
        FakeConsole console;
        console.interactive = terminal;
        // Where the cut level is refused at once at a terminal, the file question comes again and
        // the whole level answers it, so the 1 still reaches the pass question. From a script the
        // run has ended by then, and the 1 stays unread.
        std::istringstream in("cut.adofai\n" + std::string(terminal && c.at_once ? "whole.adofai\n" : "") + "1\n");
        int status = RunTool(console, in, fs, options);
        const std::string ask_file(texts[Text::kAskFileName]), ask_pass(texts[Text::kAskPass]);
        if (!c.at_once) {
          // When the cut is found during the copy, both prompts have been shown. A piped run then
          // closes the line with a line feed, while at a terminal standard output stops right
          // behind the prompt.
          EXPECT_EQ(console.out, ask_file + ask_pass + (terminal ? "" : "\n")) << shown;
          EXPECT_NE(console.err.find(message + "\n"), std::string::npos) << shown << ": " << console.err;
        } else if (terminal) {
          EXPECT_EQ(status, 0) << shown;
          EXPECT_EQ(console.out, ask_file + ask_file + ask_pass + std::string(texts[Text::kDone]) + "\n") << shown;
          // Position 0 matters: the refusal has to come before the facts of the path, which in
          // this run belong to the second, whole level. In the case above the facts of the cut
          // level come first, so there the message may stand anywhere.
          EXPECT_EQ(console.err.find(message + "\n"), 0u) << shown << ": " << console.err;
        } else {
          EXPECT_EQ(console.out, ask_file + "\n") << shown;
          EXPECT_EQ(console.err, message + "\n") << shown;
        }
        if (!c.at_once || !terminal) {
          EXPECT_EQ(status, 1) << shown;
          EXPECT_EQ(fs.files.count("less_midspin_bug.adofai"), 0u) << shown;
        }
      }
    }
  }
  // The file now ends in plain text instead of a brace. A tail that does not look like the end of
  // a level is therefore not enough to refuse it, as long as the level's object has closed
  // earlier.
  MemoryFileSystem fs;
  fs.on_disk = true;
  fs.files["level.adofai"] = level + "notes after the level\n";
  FakeConsole console;
  std::istringstream in("level.adofai\n1\n");
  EXPECT_EQ(RunTool(console, in, fs), 0) << console.err;
}

// The facts of the path come before the first question about the level.
TEST(ToolRunTest, ThePathIsToldBeforeThePassQuestion) {
  struct Case {
    std::string level;
    const char* facts;
  };
  const std::vector<Case> cases = {
      {testing::MakeLevel("RR!R!RU", {}), "타일 7개, 미드스핀 2개, 마법진 범위 1~6번\n"},
      {testing::MakeLevel("RU!!", {}), "타일 4개, 미드스핀 2개, 마법진 범위 1~1번\n"},
      {testing::MakeLevel("R!", {}), "타일 2개, 미드스핀 1개, 마법진을 둘 수 있는 타일 없음\n"},
      {"{\"angleData\": [0, 999, 90, 180],\n\"actions\": []}\n", "타일 4개, 미드스핀 1개, 마법진 범위 1~3번\n"},
  };
  for (const auto& c : cases) {
    auto result = RunOnLevel(c.level, "");  // no answer: the run ends at the pass question
    EXPECT_EQ(result.err.find(c.facts), 0u) << result.err;
    EXPECT_EQ(result.out, std::string(kAskFile) + kAskPass + "\n");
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
      {"input is the output", "get_speed.adofai\n2\n", "{\"pathData\": \"R\", \"actions\": []}", -1, false,
       file_and_pass},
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
    if (c.output_read_only) fs.read_only.insert(output_name);
    if (c.fail_write_after >= 0) fs.room = static_cast<size_t>(c.fail_write_after);
    FakeConsole console;
    std::istringstream in(c.answers);
    EXPECT_EQ(RunTool(console, in, fs), 1) << c.name;
    EXPECT_EQ(console.out, c.out) << c.name;
    EXPECT_NE(console.err, "") << c.name;
    EXPECT_EQ(fs.pending_count(), 0) << c.name;
    EXPECT_EQ(fs.files.size(), 1u + (c.existing_output ? 1 : 0)) << c.name;
    if (c.existing_output) {
      EXPECT_EQ(fs.files[output_name], c.existing_output) << c.name;
    }
  }
}

// Running out of memory, in the look at the path or in the copy, is told in
// words, not as the library's bare name for it, and leaves no file.
TEST(ToolRunTest, RunningOutOfMemoryIsToldInWords) {
  // Its reads after the first `reads` fail as an allocation would.
  class Starving : public MemoryFileSystem {
   public:
    explicit Starving(int reads) : reads_(reads) {}
    std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override {
      class Source : public ByteSource {
       public:
        Source(std::unique_ptr<ByteSource> in, int reads) : in_(std::move(in)), reads_(reads) {}
        size_t Read(char* buffer, size_t size) override {
          if (reads_-- == 0) throw std::bad_alloc();
          return in_->Read(buffer, size);
        }

       private:
        std::unique_ptr<ByteSource> in_;
        int reads_;
      };
      return std::make_unique<Source>(MemoryFileSystem::OpenForReading(name), reads_);
    }

   private:
    int reads_;
  };
  for (int reads : {0, 1}) {
    Starving fs(reads);
    fs.files["level.adofai"] = testing::MakeLevel("RR!R", {});
    fs.files["less_midspin_bug.adofai"] = "old";
    FakeConsole console;
    std::istringstream in("level.adofai\n1\n");
    RunOptions options;
    options.language = Language::kEnglish;
    EXPECT_EQ(RunTool(console, in, fs, options), 1) << reads;
    const std::string told = "Not enough memory to finish the run. No file was written.\n";
    EXPECT_EQ(console.err.substr(console.err.size() - std::min(console.err.size(), told.size())), told) << reads;
    EXPECT_EQ(reads == 0, console.err == told) << "refused before the facts line: " << console.err;
    EXPECT_EQ(fs.files["less_midspin_bug.adofai"], "old") << reads;
    EXPECT_EQ(fs.pending_count(), 0) << reads;
  }
}

// A key is awaited only at a terminal, and only where the tool was started
// as a double-click or a drag starts it; answers ended at the terminal
// (Ctrl+D) were the last key. The closing line says a key is awaited only
// where one is, but piped answers keep it as scripts have always read it.
TEST(ToolRunTest, TheKeyWaitAndTheClosingLine) {
  struct Case {
    const char* name;
    bool interactive;
    bool wait_for_key;
    bool pass_given;
    const char* answers;
    int keys;
    std::string out_end;
  };
  const std::string short_done = "새파일이 생성되었습니다.\n";
  const Case cases[] = {
      {"terminal, started bare", true, true, false, "1\n", 1, kDone},
      {"terminal, an option", true, false, false, "1\n", 0, short_done},
      {"terminal, the pass an option", true, false, true, "", 0, short_done},
      {"terminal, an error", true, true, false, "1\n", 1, kAskPass},
      {"terminal, answers ended", true, true, false, "", 0, "\n"},
      {"piped", false, true, false, "1\n", 0, kDone},
      {"piped, an option", false, false, false, "1\n", 0, kDone},
      {"piped, the pass an option", false, false, true, "", 0, short_done},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = testing::MakeLevel("RRURR", {});
    if (std::string_view(c.name).ends_with("an error")) fs.read_only.insert("less_midspin_bug.adofai");
    FakeConsole console;
    console.interactive = c.interactive;
    std::istringstream in(c.answers);
    RunOptions options;
    options.level_name = "level.adofai";
    options.wait_for_key = c.wait_for_key;
    if (c.pass_given) options.pass = RunOptions::Pass::kMidspin;
    RunTool(console, in, fs, options);
    EXPECT_EQ(console.keys_waited, c.keys) << c.name;
    EXPECT_TRUE(console.out.ends_with(c.out_end)) << c.name << ": " << console.out;
    EXPECT_EQ(console.err.find("아무 키나 누르면 종료합니다.") != std::string::npos, c.out_end == kAskPass)
        << c.name << ": " << console.err;
  }
}

TEST(ToolRunTest, ALevelNameGivenUpFrontSkipsTheQuestion) {
  MemoryFileSystem fs;
  fs.files["given.adofai"] = "{\"pathData\": \"R\", \"actions\": []}";
  FakeConsole console;
  std::istringstream in("1\n");
  RunOptions options;
  options.level_name = "given.adofai";
  EXPECT_EQ(RunTool(console, in, fs, options), 0);
  EXPECT_EQ(console.out, std::string(kAskPass) + kDone);
  EXPECT_EQ(fs.files["less_midspin_bug.adofai"], "{\"pathData\": \"R\", \"actions\": []}");
}

// At a terminal a refused answer is asked again; from a script it ends the
// run, as every later answer would go to the wrong question.
TEST(ToolRunTest, ARefusedAnswerIsAskedAgainOnlyAtATerminal) {
  const std::string level = testing::MakeLevel("RRURR", {});
  // At a terminal "two" is refused and the question comes again, and the blank in front of the 1
  // does not spoil the second answer.
  auto typed = RunOnLevel(level, "two\n 1\n", /*interactive=*/true);
  EXPECT_EQ(typed.status, 0);
  EXPECT_TRUE(typed.has_output);
  struct Case {
    const char* name;
    std::string answers;
    const char* message;
  };
  // In the first case and the last two, the answers after the refused one would complete the run
  // if the question were put again. Tile 9, for instance, is followed by a valid 1, 4 and 100. A
  // status of 1 with no file thus shows that the script's run stopped at the refusal and did not
  // read on.
  const std::vector<Case> cases = {
      {"a word for the pass", "two\n1\n", "숫자를 입력하세요."},
      {"a byte-order mark glued to a word", "\xEF\xBB\xBF\xEF\xBB\xBF" "2\n0\n", "숫자를 입력하세요."},
      {"a start beyond the path", "2\n1\n9\n1\n4\n100\n", "1번부터 4번"},
      {"a bpm of 0", "2\n1\n1\n4\n0\n100\n", "0보다"},
  };
  for (const auto& c : cases) {
    auto piped = RunOnLevel(level, c.answers);
    EXPECT_EQ(piped.status, 1) << c.name;
    EXPECT_FALSE(piped.has_output) << c.name;
    EXPECT_NE(piped.err.find(c.message), std::string::npos) << c.name << ": " << piped.err;
  }
}

// A byte-order mark before the first answer is no part of it: the speed
// pass is what the script asked for.
TEST(ToolRunTest, AByteOrderMarkBeforeTheAnswersIsDropped) {
  MemoryFileSystem fs;
  fs.files["level.adofai"] = testing::MakeLevel("RRURR", {});
  // The second literal is split because a hex escape takes in the hex digits that follow it, so an
  // unbroken \xBF2 would swallow the 2. The first needs no split, as the letter l is not a hex
  // digit.
  for (const char* answers : {"\xEF\xBB\xBFlevel.adofai\n2\n0\n", "\xEF\xBB\xBF" "2\n0\n"}) {
    FakeConsole console;
    std::istringstream in(answers);
    RunOptions options;
    // The mark takes up three bytes, so index 3 is the first character of the real answer. A 2
    // there means that the answers start with the pass, and the level's name has to come from the
    // options instead.
    if (answers[3] == '2') options.level_name = "level.adofai";
    EXPECT_EQ(RunTool(console, in, fs, options), 0) << console.err;
    EXPECT_EQ(fs.files.count("get_speed.adofai"), 1u);
    // Both rounds share one file system, so the output is removed to make the second round prove
    // that it writes the file itself.
    fs.files.erase("get_speed.adofai");
  }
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
      {"an error waits for a key and says so", "missing\nlevel.adofai\n1\n", 1, file + file + pass,
       {"\"missing\"", "less_midspin_bug.adofai", "아무 키나 누르면 종료합니다."}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = testing::MakeLevel("RR!R", {});
    if (c.status != 0) fs.read_only.insert("less_midspin_bug.adofai");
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
  // The midspins of "RR!R!R" are tiles 2 and 4. The camera events for those two are moved and the
  // one for tile 1 stays, which gives 2 moved events, and each midspin gets one pair of speed
  // multipliers.
  auto midspin = RunOnLevel(testing::MakeLevel("RR!R!R", {CameraLine("2"), CameraLine("4"), CameraLine("1")}), "1\n");
  ASSERT_EQ(midspin.status, 0);
  EXPECT_NE(midspin.err.find("/memory/less_midspin_bug.adofai"), std::string::npos) << midspin.err;
  EXPECT_NE(midspin.err.find("미드스핀 타일 2개: 이벤트 2개를 옮기고 속도 배율 쌍 2개"), std::string::npos)
      << midspin.err;
  // The answers give two circles, tiles 1 to 4 and tile 3 alone, both at a BPM of 100. Each tile
  // of a circle gets one event, so 4 and 1 add up to 5, and tile 3, which lies in both circles, is
  // counted twice.
  auto speed = RunOnLevel(testing::MakeLevel("RRURR", {}), "2\n2\n1\n4\n100\n3\n3\n100\n");
  EXPECT_NE(speed.err.find("1번째 마법진 (1~4번 타일): BPM 이벤트 4개"), std::string::npos) << speed.err;
  EXPECT_NE(speed.err.find("2번째 마법진 (3~3번 타일): BPM 이벤트 1개"), std::string::npos) << speed.err;
  EXPECT_NE(speed.err.find("BPM 이벤트를 모두 5개"), std::string::npos) << speed.err;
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
    if (c.is_directory) fs.directories.insert(c.output);
    FakeConsole console;
    std::istringstream in("1\n");
    RunOptions options;
    options.level_name = "level.adofai";
    options.output_path = c.output;
    int status = RunTool(console, in, fs, options);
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

// The outcome of a run, with a copy of the file map taken after it. The level is in the map too,
// so a size of 1 means that nothing was written and 2 that there is one output.
struct OptionRun {
  int status;
  std::string out, err;
  std::map<std::string, std::string> files;
};

// Stores the level under the name that Given puts into the options. Options made elsewhere must
// name it as well, or the first answer is taken for the file name.
OptionRun RunWithOptions(const std::string& level, const RunOptions& options, const std::string& answers = "",
                         bool interactive = false) {
  MemoryFileSystem fs;
  fs.files["level.adofai"] = level;
  FakeConsole console;
  console.interactive = interactive;
  std::istringstream in(answers);
  int status = RunTool(console, in, fs, options);
  return {status, console.out, console.err, fs.files};
}

// Builds options for a level named up front. Without a value for the pass the question is still
// asked and the answers decide. With the speed pass given, an empty list of circles means no
// circles and does not bring the circle questions back.
RunOptions Given(std::optional<RunOptions::Pass> pass, std::vector<Circle> circles = {}, bool dry_run = false) {
  RunOptions options;
  options.level_name = "level.adofai";
  options.pass = pass;
  options.circles = std::move(circles);
  options.dry_run = dry_run;
  return options;
}

// The figures behind the summary, for a caller that words them itself.
TEST(ToolRunTest, TheSummarysFiguresAreHandedOver) {
  using testing::CameraLine;
  RunFigures midspin_figures;
  RunOptions midspin = Given(RunOptions::Pass::kMidspin);
  // The caller owns the figures and RunTool fills them in through this pointer, so they must live
  // at least as long as the run.
  midspin.figures = &midspin_figures;
  ASSERT_EQ(RunWithOptions(testing::MakeLevel("RR!R!R", {CameraLine("2"), CameraLine("4"), CameraLine("1")}), midspin)
                .status,
            0);
  EXPECT_TRUE(midspin_figures.midspin);
  EXPECT_EQ(midspin_figures.midspin_tiles, 2);
  EXPECT_EQ(midspin_figures.moved_events, 2);
  EXPECT_EQ(midspin_figures.inserted_pairs, 2);

  RunFigures speed_figures;
  // A dry run is used on purpose here: the figures must be filled in even though no file is
  // written. They are the counts the summary tells for the same circles, 4 events and 1 event, 5
  // in all.
  RunOptions speed = Given(RunOptions::Pass::kSpeed, {{1, 4, 100}, {3, 3, 100}}, /*dry_run=*/true);
  speed.figures = &speed_figures;
  ASSERT_EQ(RunWithOptions(testing::MakeLevel("RRURR", {}), speed).status, 0);
  EXPECT_FALSE(speed_figures.midspin);
  ASSERT_EQ(speed_figures.circles.size(), 2u);
  EXPECT_EQ(speed_figures.circles[0].events, 4);
  EXPECT_EQ(speed_figures.circles[1].circle.start_tile, 3);
  EXPECT_EQ(speed_figures.circles_asked, 2);
  EXPECT_EQ(speed_figures.events_written, 5);
}

// A listener hears every point of the speed by floor, and the run says and
// writes exactly what it says and writes without one: the page's run must
// match the console's.
TEST(ToolRunTest, ATimelineListenerChangesNothingTheRunSays) {
  // Keeps just the floor of each point, which is enough to see that the listener was called and
  // where the timeline begins.
  class Points : public TimelineListener {
   public:
    void OnTimeline(const SpeedTimeline& timeline) override {
      timeline.ForEachPoint([&](const SpeedTimeline::Point& point) { floors.push_back(point.floor); });
    }
    std::vector<int32_t> floors;
  };
  const std::string with_bpm = testing::MakeLevel("RRURRURR", {});
  std::string without_bpm = with_bpm;
  // Takes the whole bpm line out of the settings, so the run also meets a level without a starting
  // BPM. The text must match the level builder's line exactly: if it is not found, erase is given
  // npos and throws.
  without_bpm.erase(without_bpm.find("\t\t\"bpm\": 100 \n"), std::string("\t\t\"bpm\": 100 \n").size());
  for (const std::string& level : {with_bpm, without_bpm}) {
    for (auto pass : {RunOptions::Pass::kMidspin, RunOptions::Pass::kSpeed}) {
      // The circle goes along with the midspin pass as well, so both passes run on the same
      // options. The two runs differ in the listener alone, which means that a difference in the
      // messages or files can come from nothing else.
      RunOptions quiet = Given(pass, {{2, 4, 150}});
      Points points;
      RunOptions heard = quiet;
      heard.timeline = &points;
      OptionRun plain = RunWithOptions(level, quiet);
      OptionRun listened = RunWithOptions(level, heard);
      EXPECT_EQ(listened.err, plain.err);
      EXPECT_EQ(listened.files, plain.files);
      ASSERT_FALSE(points.floors.empty());
      // The timeline starts at floor 0, also for the level whose settings hold no bpm.
      EXPECT_EQ(points.floors.front(), 0);
    }
  }
}

// A pass and circles given up front make the same file and summary as the
// same answers typed, and ask nothing.
TEST(ToolRunTest, APassAndCirclesGivenUpFrontAskNothing) {
  // Tile 4 of this path is the midspin and carries the camera event, so the midspin pass has an
  // event to move and the comparison is not between two unchanged copies.
  const std::string level = testing::MakeLevel("RRUR!RRUR", {testing::CameraLine("4")});
  using Pass = RunOptions::Pass;
  struct Case {
    const char* name;
    RunOptions options;
    std::string answers;
  };
  // The third circle, 4 to 2, ends before it starts. It is accepted from the options and has to
  // lead to the same file as when it is typed, so the two ways in must treat the reversed order
  // alike.
  const std::vector<Case> cases = {
      {"midspin", Given(Pass::kMidspin), "1\n"},
      {"speed without circles", Given(Pass::kSpeed), "2\n0\n"},
      {"speed with circles", Given(Pass::kSpeed, {{1, 3, 150}, {5, 7, 128.5}, {4, 2, 90}}),
       "2\n3\n1\n3\n150\n5\n7\n128.5\n4\n2\n90\n"},
  };
  for (const auto& c : cases) {
    OptionRun given = RunWithOptions(level, c.options);
    OptionRun typed = RunWithOptions(level, Given(std::nullopt), c.answers);
    EXPECT_EQ(given.status, 0) << c.name << given.err;
    EXPECT_EQ(given.files, typed.files) << c.name;
    // The speed pass without a circle given says why nothing changed.
    std::string note = c.options.circles.empty() && *c.options.pass == Pass::kSpeed
                           ? "마법진을 주지 않아서 레벨은 바뀌지 않았습니다 (--circle 시작타일-끝타일@BPM).\n"
                           : "";
    // The summaries must match to the last byte, apart from the note added when the speed pass was
    // given without a circle. Typing 0 for the number of circles brings no such note, since that
    // person has just said so.
    EXPECT_EQ(given.err, typed.err + note) << c.name;
    // No key is awaited, so none is asked for.
    EXPECT_EQ(given.out, "새파일이 생성되었습니다.\n") << c.name;
  }
}

TEST(ToolRunTest, CirclesTheLevelRefusesEndTheRun) {
  const std::string level = testing::MakeLevel("RRURR", {});
  using Pass = RunOptions::Pass;
  struct Case {
    const char* name;
    std::vector<Circle> circles;
    const char* message;
  };
  // The path has five tiles, so circles may lie on tiles 1 to 4. In the first case the first
  // circle is fine and the second is not: one refused circle ends the run, and nothing is written
  // for the good one either.
  const std::vector<Case> cases = {
      {"a start beyond the path", {{1, 2, 100}, {5, 5, 100}}, "1번부터 4번"},
      {"a start below 1", {{0, 2, 100}}, "1번부터 4번"},
      {"an end beyond the path", {{1, 9, 100}}, "1번부터 4번"},
      {"a bpm of 0", {{1, 2, 0}}, "0보다"},
  };
  for (const auto& c : cases) {
    OptionRun run = RunWithOptions(level, Given(Pass::kSpeed, c.circles));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.files.size(), 1u) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << run.err;
  }
  // A path of a single tile leaves no room for a circle at all. The refusal then has words of its
  // own, as there is no range of tiles to name.
  OptionRun no_floors = RunWithOptions(testing::MakeLevel("R", {}), Given(Pass::kSpeed, {{1, 1, 100}}));
  EXPECT_EQ(no_floors.status, 1);
  EXPECT_NE(no_floors.err.find("마법진을 둘 수 있는 타일이 없습니다"), std::string::npos) << no_floors.err;
}

// The circles of a run insert at most 4 BPM events a tile of the path, or
// 1000000 on a shorter one: overlapping circles beyond that only override
// one another's events, and an answer file of thousands of them would
// write gigabytes. Counted from the circles before the one that passes the
// bound is written; a circle is counted by its events, not its tiles.
TEST(ToolRunTest, CirclesPastTheBoundOfBpmEventsAreRefused) {
  using Pass = RunOptions::Pass;
  std::string zigzag;  // every tile of it turns another way than the one before
  for (int k = 0; k < 10; ++k) zigzag += "RU";
  const std::string turning = testing::MakeLevel(zigzag, {});       // 19 events a whole-path circle
  const std::string straight = testing::MakeLevel(std::string(20, 'R'), {});  // 1 event a circle
  struct Case {
    const char* name;
    const std::string& level;
    size_t circles;
    int status;
    std::string told;  // a line of standard error
  };
  const std::vector<Case> cases = {
      {"up to the bound", turning, 52'631, 0, "Magic circles: 52631; BPM events inserted in all: 999989.\n"},
      {"past it", turning, 52'632, 1,
       "The magic circles would insert too many BPM events: 1000008 up to circle 52632, more than the 1000000 a "
       "run may insert in this level (4 for each tile of its path, and at least 1000000). Circles that overlap "
       "only override one another's events. No file was written.\n"},
      {"circles of many tiles and few events", straight, 60'000, 0, "Magic circles: 60000; BPM events inserted in all: 60000.\n"},
  };
  for (const auto& c : cases) {
    RunOptions options = Given(Pass::kSpeed, std::vector<Circle>(c.circles, Circle{1, 19, 150}), /*dry_run=*/true);
    options.language = Language::kEnglish;
    OptionRun run = RunWithOptions(c.level, options);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_NE(run.err.find("\n" + c.told), std::string::npos) << c.name << ": " << run.err.substr(0, 600);
  }
}

// A name the run reports shows its control bytes written out, as a
// quoted one does: an escape sequence in -o reaches no terminal.
TEST(ToolRunTest, ANameWithControlBytesIsShownWrittenOut) {
  RunOptions options = Given(RunOptions::Pass::kMidspin);
  options.output_path = "\x1b[2Jout\n.adofai";
  options.changes_path = "\x07" "changes.csv";
  options.language = Language::kEnglish;
  OptionRun run = RunWithOptions(testing::MakeLevel("RR!R", {}), options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Written: /memory/\\x1b[2Jout\\x0a.adofai\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("List of changes: /memory/\\x07changes.csv\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(run.files.count("\x1b[2Jout\n.adofai"), 1u);
}

// A path of no tile leaves neither pass anything to do: refused as soon as
// it is read, with why; at a terminal the file question comes again.
TEST(ToolRunTest, ALevelWithNoTileIsRefused) {
  const std::string refusal =
      "Nothing to work on in this level: its path (\"pathData\" or \"angleData\") holds no tile, so there is no "
      "event to move and no tile for a magic circle. No file was written.\n";
  struct Case {
    const char* name;
    std::string level;
    bool given;
    bool interactive;
  };
  const std::vector<Case> cases = {
      {"an empty letter path, given", "{\"pathData\": \"\", \"actions\": []}", true, false},
      {"an empty angle list, typed", "{\"angleData\": [], \"settings\": {\"bpm\": 100}, \"actions\": []}", false, false},
      {"an empty angle list, at a terminal", "{\"angleData\": [ ], \"actions\": []}", false, true},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["empty.adofai"] = c.level;
    fs.files["level.adofai"] = testing::MakeLevel("RR", {});
    FakeConsole console;
    console.interactive = c.interactive;
    std::istringstream in(c.given ? "1\n" : "empty.adofai\nlevel.adofai\n1\n");
    RunOptions options;
    options.language = Language::kEnglish;
    if (c.given) options.level_name = "empty.adofai";
    options.wait_for_key = false;
    int status = RunTool(console, in, fs, options);
    if (c.interactive) {
      EXPECT_EQ(status, 0) << c.name;
      EXPECT_TRUE(console.err.starts_with(refusal + "Tiles: 2, midspins: 0")) << c.name << ": " << console.err;
      EXPECT_EQ(console.out.find("Level file name, with its extension : Level file name, with its extension : "), 0u)
          << c.name << ": " << console.out;
    } else {
      EXPECT_EQ(status, 1) << c.name;
      EXPECT_EQ(console.err, refusal) << c.name;
      EXPECT_EQ(fs.files.count("less_midspin_bug.adofai"), 0u) << c.name;
    }
  }
}

// A circle BPM at which one of the circle's events would be written as
// 0.000000 is refused, naming the smallest its tiles take: given as an
// option or piped, it ends the run; at a terminal it is asked again.
TEST(ToolRunTest, ACircleBpmTooSmallForItsEventsIsRefused) {
  using Pass = RunOptions::Pass;
  const std::string letters = testing::MakeLevel("RRURR", {});  // travel angles 180, 90, 270, 180
  // Its first tile turns back by all but a ten-millionth of a degree.
  const std::string sharp = "{\"angleData\": [180.0000001, 0, 0, 0], \"actions\": []}";
  struct Case {
    const char* name;
    std::string level;
    RunOptions options;
    std::string answers;
    bool interactive;
    int status;
    std::string message;  // in standard error; empty: no refusal
  };
  // The smallest BPM is 1.0000000000000002e-06, told as the smallest short
  // decimal above it, which the circle takes.
  const std::string refusal = "1번째 마법진의 BPM은 0.00000101 이상이어야 합니다. 그보다 작으면 BPM 이벤트의 "
                              "값이 0.000000으로 쓰입니다.";
  const std::vector<Case> cases = {
      {"given", letters, Given(Pass::kSpeed, {{1, 4, 0.0000001}}), "", false, 1,
       refusal + " (1번째 마법진, --circle 1-4@0.0000001) 파일을 만들지 않았습니다.\n"},
      {"piped", letters, Given(std::nullopt), "2\n1\n1\n4\n0.0000001\n", false, 1,
       refusal + " (질문 \"1번째 마법진의 브픔은?\"의 답 \"0.0000001\") 파일을 만들지 않았습니다.\n"},
      {"at a terminal", letters, Given(std::nullopt), "2\n1\n1\n4\n0.0000001\n150\n2\n", true, 0,
       refusal + "\n"},
      {"the smallest itself", letters, Given(Pass::kSpeed, {{1, 4, 0.0000010000000000000002}}), "", false, 0, ""},
      {"the smallest as told", letters, Given(Pass::kSpeed, {{1, 4, 0.00000101}}), "", false, 0, ""},
      {"a tile that hardly turns", sharp, Given(Pass::kSpeed, {{1, 2, 150}}), "", false, 1,
       "1번째 마법진의 BPM은 901 이상이어야"},
      {"a tile that hardly turns, at the BPM told", sharp, Given(Pass::kSpeed, {{1, 2, 901}}), "", false, 0, ""},
  };
  for (const auto& c : cases) {
    OptionRun run = RunWithOptions(c.level, c.options, c.answers, c.interactive);
    EXPECT_EQ(run.status, c.status) << c.name << run.err;
    if (c.message.empty()) {
      EXPECT_EQ(run.err.find("이상이어야"), std::string::npos) << c.name << run.err;
    } else {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << run.err;
    }
    EXPECT_EQ(run.files.size(), c.status == 0 ? 2u : 1u) << c.name;
    for (const auto& [name, text] : run.files) {
      EXPECT_EQ(text.find("\"beatsPerMinute\": 0.000000"), std::string::npos) << c.name;
    }
    // At a terminal the answer after the refused one is the circle's BPM.
    if (c.interactive) {
      EXPECT_NE(run.files["get_speed.adofai"].find("75.000000"), std::string::npos) << c.name;
    }
  }
}

// --restore-bpm given with the midspin pass chosen at the question is said
// to do nothing (with --midspin the command line refuses it).
TEST(ToolRunTest, RestoringWithTheMidspinPassIsToldToDoNothing) {
  // The pass is left open here, so the options alone cannot show that restoring will have no use.
  // That is known once the 1 is typed, and the run then goes on and succeeds, with no more than a
  // line on standard error.
  RunOptions options = Given(std::nullopt);
  options.restore_bpm = true;
  options.language = Language::kEnglish;
  OptionRun run = RunWithOptions(testing::MakeLevel("RR!R", {}), options, "1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("--restore-bpm is for the speed pass: the midspin pass does not use it.\n"),
            std::string::npos)
      << run.err;
}

// The list of changes and the timeline, refused for what takes their
// names, are named as themselves, not as the output.
TEST(ToolRunTest, TheListAndTheTimelineAreRefusedInTheirOwnWords) {
  for (bool timeline : {false, true}) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = testing::MakeLevel("RRR", {});
    fs.directories.insert("taken");
    FakeConsole console;
    std::istringstream in;
    RunOptions options = Given(RunOptions::Pass::kMidspin);
    options.language = Language::kEnglish;
    (timeline ? options.timeline_path : options.changes_path) = "taken";
    EXPECT_EQ(RunTool(console, in, fs, options), 1);
    EXPECT_NE(console.err.find(timeline ? "The name of the BPM by floor is taken" : "The name of the list of changes is taken"),
              std::string::npos)
        << console.err;
    EXPECT_EQ(console.err.find("output"), std::string::npos) << console.err;
  }
}

// A dry run does everything but write: the same summary and refusals, the
// same exit status, no file.
TEST(ToolRunTest, ADryRunWritesNothing) {
  using Pass = RunOptions::Pass;
  struct Case {
    const char* name;
    std::string level;
    RunOptions options;
    std::string answers;
    int status;
  };
  // Tile 2 is the midspin and has a camera event, and tiles 1 to 4 can hold a circle, so either
  // pass has something to report and the summaries compared are not empty.
  const std::string level = testing::MakeLevel("RR!RUR", {testing::CameraLine("2")});
  const std::vector<Case> cases = {
      {"midspin", level, Given(Pass::kMidspin, {}, true), "", 0},
      {"speed", level, Given(Pass::kSpeed, {{1, 4, 100}}, true), "", 0},
      {"asked", level, Given(std::nullopt, {}, true), "2\n1\n1\n4\n100\n", 0},
      {"a refused circle", level, Given(Pass::kSpeed, {{1, 9, 100}}, true), "", 1},
      {"a cut-off level", "{\"pathData\": \"RR\", \"actions\": [", Given(Pass::kMidspin, {}, true), "", 1},
  };
  for (const auto& c : cases) {
    OptionRun dry = RunWithOptions(c.level, c.options, c.answers);
    EXPECT_EQ(dry.status, c.status) << c.name << dry.err;
    EXPECT_EQ(dry.files.size(), 1u) << c.name;
    // A refused run has no summary to compare. The status and the number of files, checked above,
    // are what counts for it.
    if (c.status != 0) continue;
    // The same level, options and answers run once more with writing turned on, so the expected
    // summary comes from a real run and need not be spelled out here.
    RunOptions real = c.options;
    real.dry_run = false;
    OptionRun written = RunWithOptions(c.level, real, c.answers);
    // The summary is the same; only the line naming the file differs.
    std::string summary = written.err.substr(written.err.find("/memory/"));
    // The text was cut at the path of the written file, so dropping the rest of that line leaves
    // what follows it. A dry run has to print this part word for word.
    summary = summary.substr(summary.find('\n') + 1);
    EXPECT_NE(dry.err.find(summary), std::string::npos) << c.name << dry.err;
    EXPECT_NE(dry.err.find("시험 실행"), std::string::npos) << c.name << dry.err;
  }
}

// A row has seven fields with the empty ones kept, so the columns stay in line: an inserted event
// has no new_floor and leaves two commas in a row. Rows end in CR LF, and the header is written
// even when there is no change to list.
constexpr char kCsvHeader[] = "change,floor,new_floor,type,value,circle,restore\r\n";

// The list of changes names what the pass did, row by row, and is written
// as the output is: only when the run succeeds, in a dry run too, never
// over the level or the output.
TEST(ToolRunTest, TheListOfChangesIsWrittenLikeTheOutput) {
  const std::string midspin_level = testing::MakeLevel(
      "RR!R", {"\t\t{ \"floor\": 2, \"eventType\": \"MoveCamera\", \"angleOffset\": 0 },",
               "\t\t{ \"floor\": 2, \"angleOffset\": 5 },", "\t\t{ \"floor\": 2, \"eventType\": \"Odd, \\\"x\\\"\", \"an\": 1 },",
               "\t\t{ \"floor\": 1, \"eventType\": \"Twirl\", \"angleOffset\": 0 },"});
  const std::string midspin_rows =
      std::string(kCsvHeader) +
      "moved,2,3,MoveCamera,,,\r\n"
      "moved,2,3,,,,\r\n"
      "moved,2,3,\"Odd, \\\"\"x\\\"\"\",,,\r\n"
      "inserted,2,,Multiplier,0.05,,\r\n"
      "inserted,3,,Multiplier,20,,\r\n";
  const std::string speed_level = testing::MakeLevel("RRURR", {});
  const std::string speed_rows = std::string(kCsvHeader) +
                                 "inserted,1,,Bpm,100.000000,1,\r\n"
                                 "inserted,2,,Bpm,50.000000,1,\r\n"
                                 "inserted,3,,Bpm,150.000000,1,\r\n"
                                 "inserted,4,,Bpm,100.000000,1,\r\n"
                                 "inserted,3,,Bpm,90.000000,2,\r\n";
  struct Case {
    const char* name;
    std::string level;
    std::string answers;
    bool dry_run;
    std::string changes_path;
    int status;
    std::string rows;  // empty: no list
    const char* output;  // the output written, nullptr: none
  };
  const std::vector<Case> cases = {
      {"midspin", midspin_level, "1\n", false, "c.csv", 0, midspin_rows, "less_midspin_bug.adofai"},
      {"midspin, dry run", midspin_level, "1\n", true, "c.csv", 0, midspin_rows, nullptr},
      {"speed", speed_level, "2\n2\n1\n4\n100\n3\n3\n60\n", false, "c.csv", 0, speed_rows, "get_speed.adofai"},
      {"speed, dry run", speed_level, "2\n2\n1\n4\n100\n3\n3\n60\n", true, "c.csv", 0, speed_rows, nullptr},
      {"no changes", speed_level, "2\n0\n", false, "c.csv", 0, kCsvHeader, "get_speed.adofai"},
      {"a failed run", speed_level, "2\n1\n1\n", false, "c.csv", 1, "", nullptr},
      {"a failed dry run", "{\"pathData\": \"R!R\", \"actions\": [", "1\n", true, "c.csv", 1, "", nullptr},
      {"over the level", midspin_level, "1\n", false, "level.adofai", 1, "", nullptr},
      {"over the level in a dry run", midspin_level, "1\n", true, "level.adofai", 1, "", nullptr},
      {"over the output", midspin_level, "1\n", false, "less_midspin_bug.adofai", 1, "", nullptr},
      {"over the output by another name", midspin_level, "1\n", false, "./less_midspin_bug.adofai", 1, "", nullptr},
      {"over the output in a dry run", midspin_level, "1\n", true, "less_midspin_bug.adofai", 1, "", nullptr},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.files["level.adofai"] = c.level;
    if (c.changes_path != "level.adofai") fs.files[c.changes_path] = "an earlier list";
    FakeConsole console;
    std::istringstream in(c.answers);
    RunOptions options;
    options.level_name = "level.adofai";
    options.dry_run = c.dry_run;
    options.changes_path = c.changes_path;
    EXPECT_EQ(RunTool(console, in, fs, options), c.status) << c.name << console.err;
    EXPECT_EQ(fs.files["level.adofai"], c.level) << c.name;
    EXPECT_EQ(fs.pending_count(), 0) << c.name;
    // A refused or failed run leaves whatever stood there before.
    const std::string list = !c.rows.empty()                   ? c.rows
                             : c.changes_path == "level.adofai" ? c.level
                                                                : "an earlier list";
    EXPECT_EQ(fs.files[c.changes_path], list) << c.name;
    std::set<std::string> names = {"level.adofai", c.changes_path};
    if (c.output) names.insert(c.output);
    std::set<std::string> found;
    for (const auto& [name, text] : fs.files) found.insert(name);
    EXPECT_EQ(found, names) << c.name;
    if (c.status == 0) {
      EXPECT_NE(console.err.find("바뀐 내용 목록: /memory/" + c.changes_path), std::string::npos) << c.name;
    }
  }
}

// --lang en and TILETUNE_LANG=en: every prompt and message of a run in
// English. The Korean of the default run is pinned by every other test.
TEST(ToolRunTest, EnglishOnRequest) {
  MemoryFileSystem fs;
  fs.files["level.adofai"] = testing::MakeLevel("RRURR!R", {});
  FakeConsole console;
  std::istringstream in("missing.adofai\n");
  RunOptions options;
  options.language = Language::kEnglish;
  EXPECT_EQ(RunTool(console, in, fs, options), 1);
  EXPECT_EQ(console.out, "Level file name, with its extension : \n");
  EXPECT_EQ(console.err, "Cannot open the file \"missing.adofai\" (no such file)\n");

  console = FakeConsole();
  console.interactive = true;
  std::istringstream typed("level.adofai\n2\n2\n1\n9\n4\n0\n100\n3\n3\n60\n");
  EXPECT_EQ(RunTool(console, typed, fs, options), 0);
  EXPECT_EQ(console.out,
            "Level file name, with its extension : 1. midspin pass 2. speed pass : How many magic circles : "
            "Circle 1, first tile? : Circle 1, last tile? : Circle 1, last tile? : Circle 1, BPM? : "
            "Circle 1, BPM? : Circle 2, first tile? : Circle 2, last tile? : Circle 2, BPM? : "
            "The new file has been written. Press any key to end the program.\n");
  EXPECT_EQ(console.err,
            "Tiles: 7, midspins: 1, circles on tiles 1 to 6\n"
            "A magic circle must lie between tiles 1 and 6.\n"
            "The BPM must be a number above 0.\n"
            "Written: /memory/get_speed.adofai\n"
            "Circle 1 (tiles 1 to 4): BPM events: 4\n"
            "Circle 2 (tiles 3 to 3): BPM events: 1\n"
            "Magic circles: 2; BPM events inserted in all: 5.\n"
            "Circles 1 and 2 overlap on tiles 3 to 3: there the BPM events of circle 2 stand last and override "
            "those of circle 1.\n");

  // The page and the options refuse in the language of the run too.
  OptionRun refused = [&] {
    MemoryFileSystem level_only;
    level_only.files["level.adofai"] = testing::MakeLevel("RRURR!R", {});
    FakeConsole quiet;
    std::istringstream none;
    RunOptions given = options;
    given.level_name = "level.adofai";
    given.pass = RunOptions::Pass::kSpeed;
    given.circles = {{1, 9, 100}};
    int status = RunTool(quiet, none, level_only, given);
    return OptionRun{status, quiet.out, quiet.err, level_only.files};
  }();
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "Tiles: 7, midspins: 1, circles on tiles 1 to 6\nA magic circle must lie between tiles 1 and 6. "
            "(circle 1, --circle 1-9@100) No file was written.\n");
}

}  // namespace
}  // namespace tiletune
