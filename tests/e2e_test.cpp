// End-to-end runs of the built binary: piped answers, real files in a fresh
// directory, and a pseudo-terminal for the interactive run.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_attributes.h"
#include "pass_cases.h"

namespace {

namespace fs = std::filesystem;
using tiletune::testing::Crlf;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr char kAskFile[] = "파일이름 입력 확장명까지 : ";
constexpr char kAskPass[] = "1. 탭드시러 2. 법진귀찮 : ";
constexpr char kDone[] = "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.";
// Standard output ends with a line feed.
constexpr char kDoneLine[] = "새파일이 생성되었습니다. 아무 키나 눌러 프로그램을 종료하세요.\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh working directory per test, removed afterwards.
class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tiletune-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
  };

  // Starts the tool in the working directory with standard input a pipe,
  // every signal at its default and no core files; `file_size_limit`, when
  // not 0, limits the size of the files it writes (RLIMIT_FSIZE).
  pid_t Start(const std::vector<std::string>& args, int* stdin_fd, rlim_t file_size_limit = 0) {
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
      struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      dup2(in[0], 0);
      int out = open((dir_.string() + ".out").c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((dir_.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      close(in[0]);
      close(in[1]);
      if (file_size_limit != 0) {
        struct rlimit limit = {file_size_limit, file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (run_as_ != 0 && (setgroups(0, nullptr) != 0 || setgid(run_as_) != 0 || setuid(run_as_) != 0)) _exit(126);
      std::vector<char*> argv;
      for (const auto& arg : run_under_) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(const_cast<char*>(TILETUNE_BINARY));
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    *stdin_fd = in[1];
    return pid;
  }

  Result Finish(pid_t pid) {
    Result result;
    int status = 0;
    auto deadline = steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the tool did not finish";
        break;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(dir_.string() + ".out");
    result.err = ReadFile(dir_.string() + ".err");
    fs::remove(dir_.string() + ".out");
    fs::remove(dir_.string() + ".err");
    return result;
  }

  Result Run(const std::string& answers, const std::vector<std::string>& args = {}, rlim_t file_size_limit = 0) {
    int stdin_fd;
    pid_t pid = Start(args, &stdin_fd, file_size_limit);
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(stdin_fd, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    close(stdin_fd);
    return Finish(pid);
  }

  // Every file under the working directory by its path there, with its
  // bytes (regular files) or its kind; links are not followed.
  std::map<std::string, std::string> Tree() {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::string name = fs::relative(entry.path(), dir_).string();
      tree[name] = entry.is_symlink() ? "<link>" : entry.is_regular_file() ? ReadFile(entry.path())
                   : entry.is_directory() ? "<folder>" : "<other>";
    }
    return tree;
  }

  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  uid_t run_as_ = 0;  // a user the tool runs as instead, when not 0
  std::vector<std::string> run_under_;  // a program that starts the tool, and its arguments
};

std::string Level(const std::string& path, const std::string& actions) {
  return "{\n\t\"pathData\": \"" + path + "\", \n\t\"settings\":\n\t{\n\t\t\"bpm\": 100 \n\t},\n"
         "\t\"actions\":\n\t[\n" + actions + "\t]\n}\n";
}

std::string Bpm(int floor, const char* bpm) {
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": " + bpm +
         ", \"bpmMultiplier\": 1},\n";
}

TEST_F(E2eTest, SpeedPassWritesTheCircleEvents) {
  WriteFile(dir_ / "level.adofai", Crlf(Level("R7777777RR", "")));
  Result r = Run("level.adofai\n2\n1\n1\n9\n100\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find((dir_ / "get_speed.adofai").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.out, std::string(kAskFile) + kAskPass + "마법진의 개수는 : 1번째 마법진의 시작타일은? : " +
                       "1번째 마법진의 끝타일은? : 1번째 마법진의 브픔은? : " + kDoneLine);
  // The array had no trailing comma, so the last event written has none.
  std::string events = Bpm(1, "71.428571") + Bpm(5, "71.428571") + Bpm(7, "71.428571") +
                       Bpm(8, "100.000000") + Bpm(9, "100.000000");
  events.erase(events.size() - 2, 1);
  std::string expected = Level("R7777777RR", events);
  EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), Crlf(expected));
  EXPECT_EQ(Files(), (std::vector<std::string>{"get_speed.adofai", "level.adofai"}));
}

TEST_F(E2eTest, MidspinPassMovesEventsOfAnLfLevel) {
  std::string camera = "\t\t{ \"floor\": 9, \"eventType\": \"MoveCamera\", \"angleOffset\": 0 },\n";
  WriteFile(dir_ / "level.adofai", Level("RRRRRRRRR!R", camera));
  Result r = Run("level.adofai\n1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kAskFile) + kAskPass + kDoneLine);
  std::string moved = "\t\t{ \"floor\": 10, \"eventType\": \"MoveCamera\", \"angleOffset\": 0 },\n";
  std::string pairs =
      "\t\t{ \"floor\": 9, \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", "
      "\"beatsPerMinute\": 100, \"bpmMultiplier\": 0.05},\n"
      "\t\t{ \"floor\": 10, \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", "
      "\"beatsPerMinute\": 100, \"bpmMultiplier\": 20 },\n";
  EXPECT_EQ(ReadFile(dir_ / "less_midspin_bug.adofai"), Crlf(Level("RRRRRRRRR!R", moved + pairs)));
  // Run again on its own output, the pass finds its pairs and stops.
  fs::rename(dir_ / "less_midspin_bug.adofai", dir_ / "corrected.adofai");
  Result again = Run("corrected.adofai\n1\n");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("10번 미드스핀 타일"), std::string::npos) << again.err;
  EXPECT_FALSE(fs::exists(dir_ / "less_midspin_bug.adofai"));
}

TEST_F(E2eTest, WorkedExamplesOfBothPasses) {
  for (const auto* cases : {&tiletune::testing::MidspinCases(), &tiletune::testing::SpeedCases()}) {
    for (const auto& c : *cases) {
      WriteFile(dir_ / "level.adofai", c.level);
      Result r = Run("level.adofai\n" + c.answers);
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
      const char* output = cases == &tiletune::testing::MidspinCases() ? "less_midspin_bug.adofai"
                                                                        : "get_speed.adofai";
      EXPECT_EQ(ReadFile(dir_ / output), c.expected) << c.name;
      fs::remove(dir_ / output);
    }
  }
}

TEST_F(E2eTest, TheExampleLevelRunsThroughBothPasses) {
  fs::copy_file(fs::path(TILETUNE_EXAMPLES) / "example.adofai", dir_ / "example.adofai");
  EXPECT_EQ(Run("example.adofai\n1\n").status, 0);
  EXPECT_EQ(Run("\"example.adofai\"\n2\n1\n1\n8\n150\n").status, 0);
  EXPECT_NE(ReadFile(dir_ / "less_midspin_bug.adofai"), "");
  EXPECT_NE(ReadFile(dir_ / "get_speed.adofai").find("\"beatsPerMinute\": 150.000000"),
            std::string::npos);
}

// The example's speed event before a midspin tile holds an angleOffset:
// moved with its 20, it would run every later tile twenty times too fast.
// The pass keeps it where it is, and every tile but the pairs' keeps its
// BPM.
TEST_F(E2eTest, TheMidspinPassKeepsTheExamplesSpeed) {
  fs::copy_file(fs::path(TILETUNE_EXAMPLES) / "example.adofai", dir_ / "example.adofai");
  Result r = Run("", {"--lang", "en", "--midspin", "--timeline", "t.csv", "example.adofai"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("The level's timing is intact. The usual way would have changed the speed of 9 tiles beyond "
                       "the midspins, so the pass kept it: speed events that stay on their tiles rather than moving "
                       "onto a midspin tile: 1;"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("beyond the midspin tiles and"), std::string::npos) << r.err;
  // Midspin tiles 7, 12, 13, 19 and 26: only they and the tiles before
  // them run at another speed.
  const std::set<int> pairs = {6, 7, 11, 12, 13, 18, 19, 25, 26};
  std::istringstream rows(ReadFile(dir_ / "t.csv"));
  std::string row;
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    row.pop_back();  // the CR
    int floor = std::stoi(row);
    std::string speeds = row.substr(row.find(',') + 1);
    std::string before = speeds.substr(0, speeds.find(','));
    if (before != speeds.substr(speeds.find(',') + 1)) {
      EXPECT_TRUE(pairs.count(floor)) << row;
    }
  }
  EXPECT_NE(ReadFile(dir_ / "less_midspin_bug.adofai").find("{ \"floor\": 18, \"eventType\": \"SetSpeed\""),
            std::string::npos);
}

// The answers as options write the very file the piped answers do, with
// the same summary, and ask nothing; a dry run with a list of changes
// writes the list alone.
TEST_F(E2eTest, OptionsWriteWhatTheSameAnswersWrite) {
  fs::copy_file(fs::path(TILETUNE_EXAMPLES) / "example.adofai", dir_ / "example.adofai");
  Result given = Run("", {"--speed", "--circle", "1-8@150", "example.adofai"});
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.out, "새파일이 생성되었습니다.\n");
  const std::string by_options = ReadFile(dir_ / "get_speed.adofai");
  fs::remove(dir_ / "get_speed.adofai");
  Result typed = Run("2 1 1 8 150", {"example.adofai"});
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), by_options);
  EXPECT_EQ(given.err, typed.err);
  fs::remove(dir_ / "get_speed.adofai");

  Result dry = Run("", {"--dry-run", "--changes", "c.csv", "--speed", "--circle", "1-8@150", "example.adofai"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"c.csv", "example.adofai"}));
  const std::string list = ReadFile(dir_ / "c.csv");
  EXPECT_EQ(list.rfind("change,floor,new_floor,type,value,circle,restore\r\ninserted,1,,Bpm,150.000000,1,\r\n", 0), 0u)
      << list;
}

// Option lines on the built tool, each with its exit status: 2 for a line
// refused before anything is read, 1 for what the level refuses, 0 for a
// run; and the files each leaves.
TEST_F(E2eTest, OptionLinesAndTheirExitStatus) {
  WriteFile(dir_ / "level.adofai", Level("RRURR!R", ""));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> made;  // files besides the level
  };
  const Case cases[] = {
      {{"--midspin", "level.adofai"}, 0, {"less_midspin_bug.adofai"}},
      {{"--speed", "level.adofai"}, 0, {"get_speed.adofai"}},
      {{"level.adofai", "--circle", "1-4@120", "--circle=2-3@60"}, 0, {"get_speed.adofai"}},
      {{"-n", "--speed", "--circle", "1-4@120", "level.adofai"}, 0, {}},
      {{"--changes", "c.csv", "--midspin", "-o", "out.adofai", "level.adofai"}, 0, {"c.csv", "out.adofai"}},
      {{"--speed", "--circle", "1-99@120", "level.adofai"}, 1, {}},
      {{"--speed", "--circle", "1-4@0", "level.adofai"}, 1, {}},
      {{"-n", "--changes", "c.csv", "--speed", "--circle", "0-4@120", "level.adofai"}, 1, {}},
      {{"--midspin", "missing.adofai"}, 1, {}},
      {{"--circle", "1-x@150", "level.adofai"}, 2, {}},
      {{"--midspin", "--speed", "level.adofai"}, 2, {}},
      {{"--midspin", "--circle", "1-4@120", "level.adofai"}, 2, {}},
      {{"--speed"}, 2, {}},
      {{"--changes"}, 2, {}},
      {{"--lang", "fr", "level.adofai"}, 2, {}},
      // Refused before the level is even looked for.
      {{"--circle", "1-x@150", "missing.adofai"}, 2, {}},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    Result r = Run("", c.args);
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    std::vector<std::string> files = c.made;
    files.push_back("level.adofai");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Files(), files) << shown;
    if (c.status != 0) {
      EXPECT_NE(r.err, "") << shown;
    }
    if (c.status == 2) {
      EXPECT_EQ(r.out, "") << shown;
      EXPECT_EQ(r.err.find("missing.adofai"), std::string::npos) << shown << r.err;
      EXPECT_TRUE(r.err.ends_with("\ntiletune --help\n")) << shown << r.err;
    }
    for (const auto& name : c.made) fs::remove(dir_ / name);
  }
}

// A dry run checks every name as the run it tries would, on the files the
// names reach (a folder under two names, a ".." after a link): it refuses
// what that run refuses, with its message and exit status, and writes
// nothing but the lists a run that succeeds writes too.
TEST_F(E2eTest, ADryRunChecksEveryNameAsTheRunWould) {
  WriteFile(dir_ / "level.adofai", Level("RRURRR", ""));
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "locked");
  // Root writes into a folder without write permission, but not into an
  // immutable one.
  tiletune::testing::FileAttribute immutable((dir_ / "locked").string(), FS_IMMUTABLE_FL);
  if (!immutable.set()) fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool locked = immutable.set() || geteuid() != 0;
  fs::create_directory(dir_ / "real");
  fs::create_directory_symlink("real", dir_ / "alias");
  fs::create_directories(dir_ / "other" / "sub");
  fs::create_directory_symlink("other/sub", dir_ / "deep");
  // Older outputs no run may replace: an immutable one, one in an
  // append-only folder, and (for another user) root's in a sticky folder.
  for (const char* folder : {"frozen", "append", "sticky"}) {
    fs::create_directory(dir_ / folder);
    WriteFile(dir_ / folder / "out.adofai", "an earlier output\n");
  }
  tiletune::testing::FileAttribute frozen((dir_ / "frozen" / "out.adofai").string(), FS_IMMUTABLE_FL);
  tiletune::testing::FileAttribute append((dir_ / "append").string(), FS_APPEND_FL);
  chmod((dir_ / "sticky").c_str(), 01777);
  chmod((dir_ / "sticky" / "out.adofai").c_str(), 0666);
  chmod(dir_.c_str(), 0755);
  const uid_t kOtherUser = 65534;
  // Only root can run the tool as another user, and only where that user
  // can reach the built tool (a build under a private folder it cannot).
  auto other_user_can_run = [&] {
    if (geteuid() != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
      bool as_other = setgroups(0, nullptr) == 0 && setgid(kOtherUser) == 0 && setuid(kOtherUser) == 0;
      _exit(as_other && access(TILETUNE_BINARY, X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> made = {};  // by the dry run
    bool can_run = true;
    uid_t user = 0;  // run as this user instead, when not 0
  };
  const std::vector<Case> cases = {
      {"the list over the output", {"-o", "out.adofai", "--changes", "out.adofai"}, 1},
      {"the timeline over the output", {"-o", "out.adofai", "--timeline", "out.adofai"}, 1},
      {"the list over the pass's own output", {"--changes", "get_speed.adofai"}, 1},
      {"the output is the level", {"-o", "level.adofai"}, 1},
      {"the output is a FIFO", {"-o", "fifo"}, 1},
      {"the output in a folder that takes no file", {"-o", "locked/out.adofai"}, 1, {}, locked},
      {"the list over the output through a linked folder",
       {"-o", "real/out.adofai", "--changes", "alias/out.adofai"}, 1},
      {"the timeline over the list through a linked folder", {"--changes", "real/c.csv", "--timeline", "alias/c.csv"},
       1},
      {"a name after a linked folder's \"..\"", {"--changes", "c.csv", "--timeline", "deep/../c.csv"}, 0,
       {"c.csv", "other/c.csv"}},
      {"an immutable older output", {"-o", "frozen/out.adofai"}, 1, {}, frozen.set()},
      {"an older output in an append-only folder", {"-o", "append/out.adofai"}, 1, {}, append.set()},
      {"another user's older output in a sticky folder", {"-o", "sticky/out.adofai"}, 1, {}, other_user_can_run(),
       kOtherUser},
      {"all is well", {"-o", "out.adofai", "--changes", "c.csv"}, 0, {"c.csv"}},
  };
  for (const auto& c : cases) {
    if (!c.can_run) continue;
    WriteFile(dir_ / "out.adofai", "an earlier output\n");
    WriteFile(dir_ / "get_speed.adofai", "an earlier output of the pass\n");
    const std::map<std::string, std::string> before = Tree();
    std::vector<std::string> args = c.args;
    for (const char* arg : {"--lang", "en", "--speed", "--circle", "1-4@120", "level.adofai"}) args.push_back(arg);
    args.insert(args.begin(), "-n");
    run_as_ = c.user;
    Result dry = Run("", args);
    EXPECT_EQ(dry.status, c.status) << c.name << ": " << dry.err;
    std::map<std::string, std::string> after = Tree();
    for (const auto& name : c.made) {
      EXPECT_EQ(after.erase(name), 1u) << c.name << ": " << name;
      fs::remove(dir_ / name);
    }
    EXPECT_EQ(after, before) << c.name;
    // The run it tried ends the same way, and where it refuses, in the same
    // words, having touched nothing.
    args.erase(args.begin());
    Result real = Run("", args);
    run_as_ = 0;
    EXPECT_EQ(real.status, c.status) << c.name << ": " << real.err;
    if (c.status != 0) {
      EXPECT_EQ(real.err, dry.err) << c.name;
      EXPECT_EQ(Tree(), before) << c.name;
    }
    for (const auto& name : c.made) fs::remove(dir_ / name);
  }
}

// What a newcomer meets first, each run on the built tool in both
// languages: the exit status, the first words of the message that matters
// (a line of standard error), and the files the run leaves besides the
// level, the folder and the dragged copy.
TEST_F(E2eTest, MessagesNameTheTrueReason) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  WriteFile(dir_ / "my level.adofai", Level("RR", ""));
  fs::create_directory(dir_ / "folder");
  const std::string uri = "file://" + (dir_ / "my%20level.adofai").string();
  struct Case {
    const char* language;  // TILETUNE_LANG, or nullptr
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string line;  // the start of a line of standard error
    std::string made;
  };
  const Case cases[] = {
      {nullptr, {"level.adofai"}, "2\n1\n1\n4\n-5\n", 1,
       "BPM은 0보다 큰 수여야 합니다. (질문 \"1번째 마법진의 브픔은?\"의 답 \"-5\") 파일을 만들지 않았습니다.", ""},
      {"en", {"level.adofai"}, "2\n1\n1\n4\n-5\n", 1,
       "The BPM must be a number above 0. (the answer \"-5\" to \"Circle 1, BPM?\") No file was written.", ""},
      {nullptr, {"--circle", "1-4@-5", "level.adofai"}, "", 1, "BPM은 0보다 큰 수여야 합니다.", ""},
      {"en", {"--circle", "1-4@-5", "level.adofai"}, "", 1, "The BPM must be a number above 0.", ""},
      {nullptr, {"level.adofai"}, "2\n1.5\n", 1, "정수를 입력하세요. (질문 \"마법진의 개수는\"의 답 \"1.5\")", ""},
      {"en", {"level.adofai"}, "2\n1.5\n", 1, "Please enter a whole number. (the answer \"1.5\" to", ""},
      {nullptr, {"level.adofai"}, "2\n99999999999\n", 1, "범위를 벗어난 수입니다: 99999999999.", ""},
      {"en", {"level.adofai"}, "2\n99999999999\n", 1, "The number 99999999999 is out of range", ""},
      {nullptr, {"level.adofai"}, "x\n", 1, "숫자를 입력하세요. (질문 \"1. 탭드시러 2. 법진귀찮\"의 답 \"x\")", ""},
      {nullptr, {"--changes", "level.adofai", "--midspin", "level.adofai"}, "", 1,
       "바뀐 내용 목록을 레벨 파일에 쓸 수는 없습니다: \"level.adofai\"", ""},
      {"en", {"--changes", "level.adofai", "--midspin", "level.adofai"}, "", 1,
       "The list of changes cannot go into the level itself: \"level.adofai\"", ""},
      {nullptr, {"--changes", "folder", "--midspin", "level.adofai"}, "", 1, "바뀐 내용 목록 자리에", ""},
      {"en", {"--changes", "folder", "--midspin", "level.adofai"}, "", 1,
       "The name of the list of changes is taken", ""},
      {nullptr, {"--speed", "level.adofai"}, "", 0, "마법진을 주지 않아서 레벨은 바뀌지 않았습니다", "get_speed.adofai"},
      {"en", {"--speed", "level.adofai"}, "", 0, "No magic circle was given, so the level is unchanged",
       "get_speed.adofai"},
      {nullptr, {"--circle", "4-1@150", "level.adofai"}, "", 0,
       "1번째 마법진은 끝타일(1)이 시작타일(4)보다 작아서 비어 있습니다.", "get_speed.adofai"},
      {"en", {"--circle", "4-1@150", "level.adofai"}, "", 0, "Circle 1 is empty: its last tile (1) is below its first",
       "get_speed.adofai"},
      {"EN", {"level.adofai"}, "1\n", 0, "Tiles: 5, midspins: 0", "less_midspin_bug.adofai"},
      {"en_US.UTF-8", {"level.adofai"}, "1\n", 0, "Tiles: 5, midspins: 0", "less_midspin_bug.adofai"},
      {"Ko_KR", {"--lang", "en", "level.adofai"}, "1\n", 0, "Tiles: 5, midspins: 0", "less_midspin_bug.adofai"},
      {"english", {"level.adofai"}, "1\n", 0, "타일 5개, 미드스핀 0개", "less_midspin_bug.adofai"},
      {nullptr, {}, "my\\ level.adofai\n1\n", 0, "타일 2개", "less_midspin_bug.adofai"},
      {nullptr, {}, uri + "\n1\n", 0, "타일 2개", "less_midspin_bug.adofai"},
      {nullptr, {}, "missing.adofai\n", 1, "파일을 열 수 없습니다: \"missing.adofai\" (그런 파일이나 폴더가 없습니다)", ""},
      {"en", {}, "missing.adofai\n", 1, "Cannot open the file \"missing.adofai\" (No such file or directory)", ""},
      {nullptr, {}, "folder\n", 1, "파일을 열 수 없습니다: \"folder\" (폴더입니다)", ""},
  };
  for (const auto& c : cases) {
    const std::string shown = (c.language ? c.language : "-") + ::testing::PrintToString(c.args) + c.answers;
    if (c.language) setenv("TILETUNE_LANG", c.language, 1);
    Result r = Run(c.answers, c.args);
    unsetenv("TILETUNE_LANG");
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    EXPECT_TRUE(r.err.starts_with(c.line) || r.err.find("\n" + c.line) != std::string::npos) << shown << r.err;
    std::vector<std::string> files{"folder", "level.adofai", "my level.adofai"};
    if (!c.made.empty()) files.push_back(c.made);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Files(), files) << shown;
    if (!c.made.empty()) fs::remove(dir_ / c.made);
  }
}

// The messages a new user met, exactly, in both languages: a number that
// is not whole, an output that is the level itself (named as given, with
// the way out), files that are no level, and a level cut short on disk,
// refused before the pass question (from a script: no question at all).
TEST_F(E2eTest, WhatANewUserMeetsIsSaidPlainly) {
  const std::string level = Level("RRURR", Bpm(2, "120"));
  WriteFile(dir_ / "level.adofai", level);
  WriteFile(dir_ / "get_speed.adofai", level);
  fs::create_symlink("level.adofai", dir_ / "link.adofai");
  WriteFile(dir_ / "empty.adofai", "");
  WriteFile(dir_ / "notes.adofai", "pathData: RRUR\n");
  WriteFile(dir_ / "picture.adofai", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  WriteFile(dir_ / "cut.adofai", level.substr(0, level.find("\"SetSpeed\"")));
  WriteFile(dir_ / "no-tiles.adofai", "{\"pathData\": \"\", \"settings\": {\"bpm\": 100}, \"actions\": []}\n");
  WriteFile(dir_ / "no-angles.adofai", "{\"angleData\": [], \"settings\": {\"bpm\": 100}, \"actions\": []}\n");
  const std::string nul_uri = "file://" + (dir_ / "level.adofai").string() + "%00.txt";
  const std::string no_tiles[] = {
      "이 레벨로는 작업할 수 없습니다: 경로(\"pathData\" 또는 \"angleData\")에 타일이 하나도 없어서 옮길 이벤트도, "
      "마법진을 둘 타일도 없습니다. 파일을 만들지 않았습니다.\n",
      "Nothing to work on in this level: its path (\"pathData\" or \"angleData\") holds no tile, so there is no "
      "event to move and no tile for a magic circle. No file was written.\n"};
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    std::string err[2];  // standard error, whole: Korean, English
  };
  const std::string facts[] = {"타일 5개, 미드스핀 0개, 마법진 범위 1~4번\n",
                               "Tiles: 5, midspins: 0, circles on tiles 1 to 4\n"};
  const Case cases[] = {
      {{"level.adofai"}, "2\n1e3\n",
       {facts[0] + "정수를 입력하세요. (질문 \"마법진의 개수는\"의 답 \"1e3\") 파일을 만들지 않았습니다.\n",
        facts[1] + "Please enter a whole number. (the answer \"1e3\" to \"How many magic circles\") No file was written.\n"}},
      {{"--circle", "1-4@120", "get_speed.adofai"}, "",
       {facts[0] + "입력 파일이 출력 파일과 같아서 덮어쓸 수 없습니다: \"get_speed.adofai\". -o 로 다른 이름을 주세요 "
                   "(예: -o fixed.adofai). 파일을 만들지 않았습니다.\n",
        facts[1] + "The level is the output file itself and cannot be overwritten: \"get_speed.adofai\". Choose "
                   "another name with -o (e.g. -o fixed.adofai). No file was written.\n"}},
      {{"--midspin", "-o", "link.adofai", "level.adofai"}, "",
       {facts[0] + "입력 파일이 출력 파일과 같아서 덮어쓸 수 없습니다: \"link.adofai\". -o 로 다른 이름을 주세요 "
                   "(예: -o fixed.adofai). 파일을 만들지 않았습니다.\n",
        facts[1] + "The level is the output file itself and cannot be overwritten: \"link.adofai\". Choose "
                   "another name with -o (e.g. -o fixed.adofai). No file was written.\n"}},
      {{"empty.adofai"}, "1\n",
       {"레벨 파일이 아닙니다: 빈 파일입니다. 파일을 만들지 않았습니다.\n",
        "Not a level file: the file is empty. No file was written.\n"}},
      {{"notes.adofai"}, "1\n",
       {"레벨 파일이 아닙니다: 처음 64 KiB 안에 \"{\"로 시작하는 객체가 없거나, 그 앞에 NUL 바이트가 있습니다. "
        "파일을 만들지 않았습니다.\n",
        "Not a level file: no object (\"{\") begins within its first 64 KiB, or NUL bytes come before it. "
        "No file was written.\n"}},
      {{"picture.adofai"}, "1\n",
       {"레벨 파일이 아닙니다: 처음 64 KiB 안에 \"{\"로 시작하는 객체가 없거나, 그 앞에 NUL 바이트가 있습니다. "
        "파일을 만들지 않았습니다.\n",
        "Not a level file: no object (\"{\") begins within its first 64 KiB, or NUL bytes come before it. "
        "No file was written.\n"}},
      {{"cut.adofai"}, "1\n",
       {"레벨을 읽을 수 없습니다: \"actions\" 배열이 닫히기 전에 파일이 끝납니다. 파일이 잘린 것 같습니다. "
        "파일을 만들지 않았습니다.\n",
        "Cannot read the level: the file ends before the \"actions\" array closes. The file seems to be cut short. "
        "No file was written.\n"}},
      {{"--circle", "1-4@-5", "level.adofai"}, "",
       {facts[0] + "BPM은 0보다 큰 수여야 합니다. (1번째 마법진, --circle 1-4@-5) 파일을 만들지 않았습니다.\n",
        facts[1] + "The BPM must be a number above 0. (circle 1, --circle 1-4@-5) No file was written.\n"}},
      {{"level.adofai"}, "2\n1\n1\n4\n1e3\n",
       {facts[0] + "BPM은 지수 없이 숫자로 쓰세요: 1000 (질문 \"1번째 마법진의 브픔은?\"의 답 \"1e3\") 파일을 만들지 "
                   "않았습니다.\n",
        facts[1] + "Write the BPM in digits, without an exponent: 1000 (the answer \"1e3\" to \"Circle 1, BPM?\") "
                   "No file was written.\n"}},
      // Control bytes in an answer are shown, not sent: a NUL would cut
      // the message short, an escape sequence would reach the terminal.
      {{"level.adofai"}, std::string("2 ab\0cd\x1b[2J\n", 12),
       {facts[0] + "숫자를 입력하세요. (질문 \"마법진의 개수는\"의 답 \"ab\\x00cd\\x1b[2J\") 파일을 만들지 않았습니다.\n",
        facts[1] + "Please enter a number. (the answer \"ab\\x00cd\\x1b[2J\" to \"How many magic circles\") No file "
                   "was written.\n"}},
      // The system would open the name only up to its NUL.
      {{}, nul_uri + "\n1\n",
       {"파일을 열 수 없습니다: \"" + nul_uri + "\" (파일 이름에는 NUL 바이트가 들어갈 수 없습니다)\n",
        "Cannot open the file \"" + nul_uri + "\" (a file name cannot hold a NUL byte)\n"}},
      {{}, std::string("level.adofai\0.txt\n1\n", 20),
       {"파일을 열 수 없습니다: \"level.adofai\\x00.txt\" (파일 이름에는 NUL 바이트가 들어갈 수 없습니다)\n",
        "Cannot open the file \"level.adofai\\x00.txt\" (a file name cannot hold a NUL byte)\n"}},
      {{"no-tiles.adofai"}, "1\n", {no_tiles[0], no_tiles[1]}},
      {{"--midspin", "no-angles.adofai"}, "", {no_tiles[0], no_tiles[1]}},
  };
  for (const auto& c : cases) {
    for (int english : {0, 1}) {
      std::vector<std::string> args = c.args;
      if (english) args.insert(args.begin(), {"--lang", "en"});
      const std::string shown = ::testing::PrintToString(args) + c.answers;
      Result r = Run(c.answers, args);
      EXPECT_EQ(r.status, 1) << shown;
      EXPECT_EQ(r.err, c.err[english]) << shown;
      // A refusal before the pass question asks nothing.
      if (!c.args.empty() && c.err[english].find('\n') == c.err[english].size() - 1) {
        EXPECT_EQ(r.out, "") << shown;
      }
      EXPECT_FALSE(fs::exists(dir_ / "less_midspin_bug.adofai")) << shown;
      EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), level) << shown;
    }
  }
}

// English on request, from the command line or the environment; Korean
// otherwise, byte for byte as always.
TEST_F(E2eTest, EnglishOnRequest) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  Result english = Run("1\n", {"--lang", "en", "level.adofai"});
  EXPECT_EQ(english.status, 0);
  EXPECT_EQ(english.out,
            "1. midspin pass 2. speed pass : The new file has been written. Press any key to end the program.\n");
  EXPECT_EQ(english.err.rfind("Tiles: 2, midspins: 0, circles on tiles 1 to 1\nWritten: ", 0), 0u) << english.err;
  Result help = Run("", {"--help", "--lang=en"});
  EXPECT_EQ(help.out.rfind("Usage: tiletune [OPTIONS] [LEVEL]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.out.find("사용법"), std::string::npos);
  EXPECT_NE(help.out.find("\n  --             end of options"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\nExit status:\n  0  the new file is in place\n  1  the run failed: no file was written\n"
                          "  2  the command line was refused\n"),
            std::string::npos)
      << help.out;

  setenv("TILETUNE_LANG", "en", 1);
  Result from_environment = Run("1\n", {"level.adofai"});
  Result korean_anyway = Run("1\n", {"--lang", "ko", "level.adofai"});
  Result mistake = Run("", {"--bogus"});
  setenv("TILETUNE_LANG", "de", 1);
  Result unknown_language = Run("1\n", {"level.adofai"});
  unsetenv("TILETUNE_LANG");
  Result korean = Run("1\n", {"level.adofai"});
  EXPECT_EQ(from_environment.out, english.out);
  EXPECT_EQ(mistake.err, "unknown option: --bogus\ntiletune --help\n");
  EXPECT_EQ(korean.out, std::string(kAskPass) + kDoneLine);
  EXPECT_EQ(korean_anyway.out, korean.out);
  EXPECT_EQ(unknown_language.out, korean.out);
  EXPECT_EQ(korean.err.rfind("타일 2개, 미드스핀 0개, 마법진 범위 1~1번\n만든 파일: ", 0), 0u) << korean.err;
}

TEST_F(E2eTest, AnUnchangedLevelIsCopiedByteForByte) {
  std::string level = "\xEF\xBB\xBF{\r\n\t\"pathData\": \"RULD\",\n\t\"x\": \"" + std::string(150'000, 'q') +
                      std::string("\0\",\"actions\": []\r\n}", 19);
  WriteFile(dir_ / "level.adofai", level);
  Result r = Run("level.adofai\n1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = "\xEF\xBB\xBF{\r\n\t\"pathData\": \"RULD\",\r\n\t\"x\": \"" +
                         std::string(150'000, 'q') + std::string("\0\",\"actions\": []\r\n}", 19);
  EXPECT_EQ(ReadFile(dir_ / "less_midspin_bug.adofai"), expected);
}

TEST_F(E2eTest, ErrorsLeaveNoFileAndAnEarlierOutputIntact) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  struct Case {
    const char* name;
    std::string answers;
    std::string out;
  };
  // Standard output ends with a line feed after the last prompt.
  const std::string asked = std::string(kAskFile) + kAskPass + "\n";
  const std::string file_asked = std::string(kAskFile) + "\n";
  const Case cases[] = {
      {"missing input", "missing.adofai\n2\n", file_asked},
      {"a directory", ".\n2\n", file_asked},
      {"answers end before the pass", "level.adofai\n", asked},
      {"answers end during the circles", "level.adofai\n2\n1\n1\n4\n",
       std::string(kAskFile) + kAskPass + "마법진의 개수는 : 1번째 마법진의 시작타일은? : 1번째 마법진의 끝타일은? : "
               "1번째 마법진의 브픔은? : \n"},
      {"input is the output", "get_speed.adofai\n2\n", asked},
      {"input is the output under another name", "./sub/../get_speed.adofai\n7\n", asked},
      {"input is the output through a link", "link.adofai\n2\n", asked},
      {"not a level", "notes.txt\n", file_asked},
  };
  fs::create_directory(dir_ / "sub");
  const std::string earlier = Level("RR", "");
  WriteFile(dir_ / "get_speed.adofai", earlier);
  WriteFile(dir_ / "notes.txt", "some notes\n");
  fs::create_symlink("get_speed.adofai", dir_ / "link.adofai");
  for (const auto& c : cases) {
    Result r = Run(c.answers);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_NE(r.err, "") << c.name;
    EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), earlier) << c.name;
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"get_speed.adofai", "level.adofai", "link.adofai", "notes.txt", "sub"}))
        << c.name;
  }
  EXPECT_NE(Run("missing.adofai\n").err.find("\"missing.adofai\""), std::string::npos);
}

// A level that can be read only once (a pipe, a FIFO) is opened once: the
// bytes read for the facts line are those the copy starts from. An endless
// input that is no level is refused at once, not read for ever. Each run
// has the fixture's time limit.
TEST_F(E2eTest, AnInputThatCanBeReadOnlyOnceIsOpenedOnce) {
  const std::string level = Level("RRRR!R", "\t\t{ \"floor\": 3, \"eventType\": \"Twirl\"},\n");
  // A path after the actions array: what the look reads up to it is kept.
  const std::string path_last =
      "{\"actions\": [\n\t\t{ \"floor\": 3, \"eventType\": \"Twirl\"}\n\t],\n\"pathData\": \"RRRR!R\"}\n";
  for (const std::string& text : {path_last, level}) {
    WriteFile(dir_ / "level.adofai", text);
    Result from_file = Run("", {"--midspin", "-o", "file.adofai", "level.adofai"});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    Result piped = Run(text, {"--midspin", "-o", "piped.adofai", "/dev/stdin"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReadFile(dir_ / "piped.adofai"), ReadFile(dir_ / "file.adofai"));
  }

  ASSERT_EQ(mkfifo((dir_ / "level.fifo").c_str(), 0644), 0);
  std::thread writer([&] { std::ofstream(dir_ / "level.fifo", std::ios::binary) << level; });
  Result fifo = Run("", {"--midspin", "-o", "fifo.adofai", "level.fifo"});
  writer.join();
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(ReadFile(dir_ / "fifo.adofai"), ReadFile(dir_ / "file.adofai"));

  // Kept up to 64 MiB, past which the level must be given as a file.
  ASSERT_EQ(mkfifo((dir_ / "far.fifo").c_str(), 0644), 0);
  std::thread far_writer([&] {
    // Written until the tool stops reading.
    std::ofstream fifo(dir_ / "far.fifo", std::ios::binary);
    fifo << "{\"actions\": [\n";
    const std::string member =
        "\t\t{ \"floor\": 3, \"eventType\": \"Twirl\", \"x\": \"" + std::string(1000, 'a') + "\"},\n";
    for (size_t written = 0; written <= (size_t{65} << 20) && fifo; written += member.size()) fifo << member;
    fifo << "{}],\n\"pathData\": \"RRRR!R\"}\n";
  });
  Result far = Run("", {"--lang", "en", "--midspin", "-o", "far.adofai", "far.fifo"});
  far_writer.join();
  EXPECT_EQ(far.status, 1);
  EXPECT_NE(far.err.find("stands after the \"actions\" array, beyond the first 64 MiB"), std::string::npos) << far.err;
  EXPECT_FALSE(fs::exists(dir_ / "far.adofai"));

  Result zeros = Run("", {"--lang", "en", "--midspin", "-o", "zero.adofai", "/dev/zero"});
  EXPECT_EQ(zeros.status, 1);
  EXPECT_NE(zeros.err.find("Not a level file"), std::string::npos) << zeros.err;
  EXPECT_FALSE(fs::exists(dir_ / "zero.adofai"));
}

TEST_F(E2eTest, AnOutputThatCannotBeWrittenIsReported) {
  // A directory in the output's place cannot be replaced, even by root.
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  fs::create_directory(dir_ / "less_midspin_bug.adofai");
  Result r = Run("level.adofai\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(kAskFile) + kAskPass + "\n");
  EXPECT_NE(r.err.find("less_midspin_bug.adofai"), std::string::npos);
  EXPECT_EQ(Files(), (std::vector<std::string>{"less_midspin_bug.adofai", "level.adofai"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "less_midspin_bug.adofai"));
}

TEST_F(E2eTest, ANonNumberFromAScriptEndsTheRun) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  Result r = Run("level.adofai\nabc\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(kAskFile) + kAskPass + "\n");
  EXPECT_NE(r.err.find("숫자를 입력하세요."), std::string::npos);
  EXPECT_EQ(Files(), (std::vector<std::string>{"level.adofai"}));
}

TEST_F(E2eTest, CommandLine) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  Result given = Run("1\n", {"level.adofai"});
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.out, std::string(kAskPass) + kDoneLine);
  EXPECT_EQ(ReadFile(dir_ / "less_midspin_bug.adofai"), Crlf(Level("RR", "")));

  // An output path of one's own, or a directory for the usual name.
  fs::create_directory(dir_ / "out");
  Result named = Run("1\n", {"-o", "out/mine.adofai", "level.adofai"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFile(dir_ / "out" / "mine.adofai"), Crlf(Level("RR", "")));
  Result into = Run("2\n0\n", {"level.adofai", "--output", "out"});
  EXPECT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(ReadFile(dir_ / "out" / "get_speed.adofai"), Crlf(Level("RR", "")));
  EXPECT_NE(into.err.find((dir_ / "out" / "get_speed.adofai").string()), std::string::npos) << into.err;
  Result onto_input = Run("1\n", {"-o", "level.adofai", "level.adofai"});
  EXPECT_EQ(onto_input.status, 1);
  EXPECT_EQ(ReadFile(dir_ / "level.adofai"), Level("RR", ""));
  fs::remove_all(dir_ / "out");

  Result help = Run("", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage"), std::string::npos);
  EXPECT_NE(help.out.find("사용법"), std::string::npos);
  Result version = Run("", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tiletune ", 0), 0u);

  fs::remove(dir_ / "less_midspin_bug.adofai");
  EXPECT_NE(help.out.find("--output"), std::string::npos);
  for (const auto& args : std::vector<std::vector<std::string>>{{"--bogus"}, {"level.adofai", "b"}, {"-o"}}) {
    Result wrong = Run("1\n", args);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err, "");
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"level.adofai"});
}

TEST_F(E2eTest, AnInterruptWhileWaitingForAnAnswerLosesNothing) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  WriteFile(dir_ / "get_speed.adofai", "earlier output\n");
  // Is the new file written without a name (O_TMPFILE) in this directory?
  int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  bool unnamed = probe >= 0;
  if (probe >= 0) close(probe);
  // Ctrl+C, a plain kill, a closed terminal window, Ctrl+\, and the
  // signals whose default also ends a process but which used to leave the
  // half-written file behind.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU, SIGPROF}) {
    int stdin_fd;
    pid_t pid = Start({}, &stdin_fd);
    std::string answers = "level.adofai\n2\n1\n1\n";
    ASSERT_EQ(write(stdin_fd, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    // Wait until the tool asks for the end tile: the output is being written.
    auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(dir_.string() + ".out").find("끝타일은") == std::string::npos &&
           steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    // The half-written output has no name yet; or, where the system has no
    // unnamed files, a short temporary one beside the earlier output, so the
    // signal really has a file to clean up.
    std::vector<std::string> pending = Files();
    EXPECT_EQ(pending.size(), unnamed ? 2u : 3u) << sig;
    EXPECT_EQ(std::count_if(pending.begin(), pending.end(),
                            [](const std::string& name) { return name.rfind("tiletune-", 0) == 0; }),
              unnamed ? 0 : 1)
        << sig;
    kill(pid, sig);
    Result r = Finish(pid);
    close(stdin_fd);
    EXPECT_EQ(r.status, 128 + sig);
    EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), "earlier output\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"get_speed.adofai", "level.adofai"}));
  }
}

// Rule 6 of issue 19 against the binary: what is not a regular file is
// refused and left alone, a write-size limit leaves nothing, a long legal
// name works, and a replaced output keeps its permissions.
TEST_F(E2eTest, AFifoAsTheOutputIsRefusedAndLeftAlone) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  ASSERT_EQ(mkfifo((dir_ / "fifo.adofai").c_str(), 0644), 0);
  // Opening the FIFO would wait for a reader: Finish would time out.
  Result r = Run("1\n", {"-o", "fifo.adofai", "level.adofai"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(kAskPass) + "\n");
  // The last line, after the level's facts: the file named once, in quotes.
  const std::string refusal =
      "출력 파일 자리에 일반 파일이 아닌 것(장치, FIFO, 소켓 또는 폴더)이 있어서 쓰지 않았습니다: "
      "\"fifo.adofai\". 아무것도 바꾸지 않았습니다.\n";
  ASSERT_GE(r.err.size(), refusal.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - refusal.size()), refusal) << r.err;
  EXPECT_EQ(r.err.find("fifo.adofai"), r.err.rfind("fifo.adofai")) << r.err;
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.adofai"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"fifo.adofai", "level.adofai"}));
}

TEST_F(E2eTest, ADeviceAsTheOutputIsRefusedAndLeftAlone) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  // The device of /dev/null, made here; mknod needs root (and a system that
  // allows it).
  if (mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "mknod not permitted: " << strerror(errno);
  }
  Result r = Run("2\n0\n", {"-o", "null", "level.adofai"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("일반 파일이 아닌 것"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"null\""), std::string::npos) << r.err;
  struct stat info;
  ASSERT_EQ(lstat((dir_ / "null").c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(Files(), (std::vector<std::string>{"level.adofai", "null"}));
}

TEST_F(E2eTest, AWriteSizeLimitLeavesTheEarlierOutput) {
  // An output of about 200 KiB under a limit of 64 KiB.
  std::string actions;
  for (int floor = 0; floor < 3000; ++floor) {
    actions += "\t\t{ \"floor\": 1, \"eventType\": \"Twirl\", \"note\": \"" + std::string(40, 'x') + "\" },\n";
  }
  WriteFile(dir_ / "level.adofai", Level("RR", actions));
  WriteFile(dir_ / "get_speed.adofai", "earlier output\n");
  Result r = Run("2\n0\n", {"level.adofai"}, 65536);
  EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), "earlier output\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"get_speed.adofai", "level.adofai"}));
  // Without the limit, the same run works.
  EXPECT_EQ(Run("2\n0\n", {"level.adofai"}).status, 0);
  EXPECT_GT(fs::file_size(dir_ / "get_speed.adofai"), 65536u);
}

TEST_F(E2eTest, ALongLegalOutputNameWorks) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  for (size_t length : {252u, 255u}) {
    std::string name = std::string(length - 7, 'n') + ".adofai";
    Result r = Run("1\n", {"-o", name, "level.adofai"});
    EXPECT_EQ(r.status, 0) << length << ": " << r.err;
    EXPECT_EQ(ReadFile(dir_ / name), Crlf(Level("RR", ""))) << length;
    fs::remove(dir_ / name);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"level.adofai"});
}

// Every new file is on the disk before a name leads to it, and its folder
// once the names are in place, so a power cut leaves the older files or the
// new ones whole: traced where strace runs, for a new output and for one
// over an older output, each with its list of changes in another folder.
TEST_F(E2eTest, EveryFileIsOnTheDiskBeforeItsNameAndItsFolderAfter) {
  const std::string trace = dir_.string() + ".trace";
  if (system(("strace -qq -o " + trace + " true 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "strace cannot run here";
  WriteFile(dir_ / "level.adofai", Level("RRURR!R", ""));
  fs::create_directory(dir_ / "lists");
  const std::string folder = fs::canonical(dir_).string();
  const std::string lists = folder + "/lists";
  // The leak checker of a sanitizer build cannot work under a tracer.
  const char* sanitizer = getenv("ASAN_OPTIONS");
  std::string no_leak_check = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
  run_under_ = {"strace", "-qq", "-y", "-E", no_leak_check, "-e",
                "trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat", "-o", trace};
  // The second run replaces what the first wrote.
  for (bool older : {false, true}) {
    Result r = Run("", {"-o", "out.adofai", "--changes", "lists/c.csv", "--midspin", "level.adofai"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream calls(ReadFile(trace));
    int files_synced = 0;  // before the first name moves in
    std::set<std::string> folders_synced;  // after the last
    bool moved = false;
    for (std::string call; std::getline(calls, call);) {
      bool sync = call.starts_with("fsync(") || call.starts_with("fdatasync(");
      if (sync && call.find(" = 0") == std::string::npos) continue;
      std::string synced = sync ? call.substr(call.find('<') + 1, call.find('>') - call.find('<') - 1) : "";
      if (sync && synced != folder && synced != lists) {
        if (!moved) ++files_synced;
      } else if (sync) {
        if (moved) folders_synced.insert(synced);
      } else if (call.find("\"out.adofai\"") != std::string::npos || call.find("\"c.csv\"") != std::string::npos) {
        // A move into a final name (or an older file's second name taken).
        if (call.find("AT_SYMLINK_FOLLOW") != std::string::npos || call.starts_with("rename")) {
          moved = true;
          folders_synced.clear();
        }
      }
    }
    std::string shown = (older ? "over older files:\n" : "new files:\n") + ReadFile(trace);
    EXPECT_TRUE(moved) << shown;
    EXPECT_GE(files_synced, 2) << shown;
    EXPECT_EQ(folders_synced, (std::set<std::string>{folder, lists})) << shown;
  }
  run_under_.clear();
  fs::remove(trace);
}

TEST_F(E2eTest, AReplacedOutputKeepsItsPermissionsAndALinkItsTarget) {
  WriteFile(dir_ / "level.adofai", Level("RR", ""));
  WriteFile(dir_ / "less_midspin_bug.adofai", "earlier output\n");
  ASSERT_EQ(chmod((dir_ / "less_midspin_bug.adofai").c_str(), 0604), 0);
  Result r = Run("1\n", {"level.adofai"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "less_midspin_bug.adofai"), Crlf(Level("RR", "")));
  struct stat info;
  ASSERT_EQ(stat((dir_ / "less_midspin_bug.adofai").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);

  // A symbolic link as the output is replaced; what it led to stays.
  WriteFile(dir_ / "target.adofai", "target\n");
  fs::create_symlink("target.adofai", dir_ / "link.adofai");
  r = Run("1\n", {"-o", "link.adofai", "level.adofai"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::is_symlink(dir_ / "link.adofai"));
  EXPECT_EQ(ReadFile(dir_ / "link.adofai"), Crlf(Level("RR", "")));
  EXPECT_EQ(ReadFile(dir_ / "target.adofai"), "target\n");
}

// Waits up to 20 seconds for the terminal behind `master` to read single
// keys without echo, calling `idle` meanwhile.
template <typename Idle>
bool WaitForSingleKeyMode(int master, Idle idle) {
  auto deadline = steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    termios mode;
    if (tcgetattr(master, &mode) == 0 && (mode.c_lflag & (ECHO | ICANON)) == 0) return true;
    if (steady_clock::now() >= deadline) return false;
    idle();
  }
}

// A person at a real terminal: the prompts appear in order, the tool waits
// for one key after the closing message, and the terminal is restored.
TEST_F(E2eTest, InteractiveRunInAPseudoTerminal) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(126);
    execl(TILETUNE_BINARY, TILETUNE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  auto read_until = [&](const std::string& text) {
    auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (screen.find(text) == std::string::npos && steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) screen.append(buffer, n);
      }
    }
    return screen.find(text) != std::string::npos;
  };
  auto type = [&](const std::string& text) {
    ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  ASSERT_TRUE(read_until(kAskFile)) << screen;
  type("level.adofai\r");
  ASSERT_TRUE(read_until(kAskPass)) << screen;
  type("2\r");
  ASSERT_TRUE(read_until("마법진의 개수는 : ")) << screen;
  type("0\r");
  ASSERT_TRUE(read_until(kDone)) << screen;
  // The terminal set to read one key is the tool waiting for it.
  ASSERT_TRUE(WaitForSingleKeyMode(master, [] { std::this_thread::sleep_for(milliseconds(10)); }));
  int status;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the tool should wait for a key";
  type("x");  // one key, no Enter
  auto deadline = steady_clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_EQ(done, pid) << "one key should end the run";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  termios mode;
  ASSERT_EQ(tcgetattr(master, &mode), 0);
  EXPECT_TRUE(mode.c_lflag & ECHO);
  EXPECT_TRUE(mode.c_lflag & ICANON);
  // Whatever came after the closing message: the folder's random name
  // above it may hold an x of its own.
  const size_t after_done = screen.find(kDone) + std::string_view(kDone).size();
  for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 100) > 0;) {
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    screen.append(buffer, n);
  }
  EXPECT_EQ(screen.find('x', after_done), std::string::npos) << "the key must not be echoed";
  EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), Crlf(Level("RRURR", "")));
  close(master);
}

// Once the output is in place the run has succeeded: a signal while the
// tool waits for its key ends the wait with exit status 0, the terminal
// restored and standard output's line ended.
TEST_F(E2eTest, ASignalAfterTheSuccessEndsTheWaitWithSuccess) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  for (int sig : {SIGTERM, SIGHUP, SIGUSR1}) {
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      execl(TILETUNE_BINARY, TILETUNE_BINARY, "level.adofai", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string screen;
    auto deadline = steady_clock::now() + std::chrono::seconds(20);
    bool asked = false;
    while (steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) screen.append(buffer, n);
      }
      if (!asked && screen.find(kAskPass) != std::string::npos) {
        ASSERT_EQ(write(master, "1\r", 2), 2);
        asked = true;
      }
      if (screen.find(kDone) != std::string::npos) break;
    }
    ASSERT_NE(screen.find(kDone), std::string::npos) << screen;
    // Into the wait: the terminal reads one key.
    ASSERT_TRUE(WaitForSingleKeyMode(master, [] { std::this_thread::sleep_for(milliseconds(10)); }));
    kill(pid, sig);
    int status = 0;
    deadline = steady_clock::now() + std::chrono::seconds(20);
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) screen.append(buffer, n);
      }
    }
    ASSERT_EQ(done, pid) << strsignal(sig);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(sig) << " " << status;
    if (sig != SIGHUP) {
      termios mode;
      ASSERT_EQ(tcgetattr(master, &mode), 0);
      EXPECT_TRUE(mode.c_lflag & ECHO);
      EXPECT_TRUE(mode.c_lflag & ICANON);
    }
    EXPECT_EQ(ReadFile(dir_ / "less_midspin_bug.adofai"), Crlf(Level("RRURR", "")));
    close(master);
  }
}

// The tool in a pseudo-terminal, as a person meets it: `command` runs under
// sh in the working directory, and the screen is read as it comes.
class PtySession {
 public:
  PtySession(const fs::path& dir, const std::string& command) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  bool started() const { return pid_ > 0; }
  // Reads until `text` has appeared `times` times on the screen.
  bool WaitFor(const std::string& text, int times = 1, int seconds = 20) {
    auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
    while (Count(text) < times && steady_clock::now() < deadline) ReadSome(50);
    return Count(text) >= times;
  }
  void Type(const std::string& text) {
    ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Waits until the tool reads a single key: the terminal stops echoing.
  // A key typed before that would be echoed and held for a whole line, and
  // a busy machine may take a while to get there after the last message.
  bool WaitForKeyRead() { return WaitForSingleKeyMode(master_, [this] { ReadSome(10); }); }
  // Waits for the shell to end; returns its exit status.
  int Finish() {
    int status = 0;
    auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid_, &status, WNOHANG) == 0 && steady_clock::now() < deadline) ReadSome(10);
    exited_ = true;
    ReadSome(50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& screen() const { return screen_; }

 private:
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = screen_.find(text); at != std::string::npos; at = screen_.find(text, at + 1)) ++n;
    return n;
  }
  void ReadSome(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) > 0) {
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) screen_.append(buffer, n);
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string screen_;
};

// What the shell finds left over in the terminal's input after the tool has
// ended: LEFT[] when nothing is.
std::string AfterTheTool(const std::string& args) {
  return std::string(TILETUNE_BINARY) + " " + args +
         "; status=$?; stty -icanon min 0 time 5; rest=$(dd bs=64 count=1 2>/dev/null | od -An -c | tr -d ' '); "
         "echo \"LEFT[$rest]\"; exit $status";
}

TEST_F(E2eTest, ATerminalAsksAgainAndLeavesNothingBehind) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  PtySession session(dir_, AfterTheTool(""));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kAskFile)) << session.screen();
  session.Type("'missing.adofai' \r");  // a wrong name: the question again
  ASSERT_TRUE(session.WaitFor(kAskFile, 2)) << session.screen();
  EXPECT_NE(session.screen().find("\"missing.adofai\""), std::string::npos) << session.screen();
  session.Type("level.adofai\r");
  ASSERT_TRUE(session.WaitFor(kAskPass)) << session.screen();
  session.Type("\r");  // an empty answer: the question again
  ASSERT_TRUE(session.WaitFor(kAskPass, 2)) << session.screen();
  session.Type("2\r");
  ASSERT_TRUE(session.WaitFor("마법진의 개수는 : ")) << session.screen();
  session.Type("0\r");
  ASSERT_TRUE(session.WaitFor(kDone)) << session.screen();
  ASSERT_TRUE(session.WaitForKeyRead()) << session.screen();
  session.Type("\x1b[A");  // an arrow key as the final key
  EXPECT_EQ(session.Finish(), 0) << session.screen();
  const std::string& screen = session.screen();
  // The closing message's line ends after the key, and nothing of the key
  // is left for the shell.
  EXPECT_NE(screen.find(std::string(kDone) + "\r\nLEFT[]"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile(dir_ / "get_speed.adofai"), Crlf(Level("RRURR", "")));
}

// A level on disk cut short, dragged onto the tool: the file question
// comes at once, not after the pass has been chosen.
TEST_F(E2eTest, ACutLevelAtATerminalGetsTheFileQuestionAgain) {
  const std::string level = Level("RRURR", Bpm(2, "120"));
  WriteFile(dir_ / "level.adofai", level);
  WriteFile(dir_ / "cut.adofai", level.substr(0, level.rfind('}')));
  PtySession session(dir_, AfterTheTool("cut.adofai"));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kAskFile)) << session.screen();
  EXPECT_NE(session.screen().find("레벨의 마지막 \"}\" 전에 파일이 끝납니다"), std::string::npos) << session.screen();
  EXPECT_EQ(session.screen().find(kAskPass), std::string::npos) << session.screen();
  session.Type("level.adofai\r");
  ASSERT_TRUE(session.WaitFor(kAskPass)) << session.screen();
  session.Type("1\r");
  ASSERT_TRUE(session.WaitFor(kDone)) << session.screen();
  ASSERT_TRUE(session.WaitForKeyRead()) << session.screen();
  session.Type("q");
  EXPECT_EQ(session.Finish(), 0) << session.screen();
  EXPECT_TRUE(fs::exists(dir_ / "less_midspin_bug.adofai"));
}

TEST_F(E2eTest, AnErrorAtATerminalSaysItWaitsForAKey) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  fs::create_directory(dir_ / "less_midspin_bug.adofai");  // an output that cannot be written
  PtySession session(dir_, AfterTheTool("level.adofai"));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kAskPass)) << session.screen();
  session.Type("1\r");
  ASSERT_TRUE(session.WaitFor("아무 키나 누르면 종료합니다.")) << session.screen();
  // The message starts on a line of its own, not after the answer.
  EXPECT_NE(session.screen().find(std::string(kAskPass) + "1\r\n출력 파일 자리에"), std::string::npos)
      << session.screen();
  ASSERT_TRUE(session.WaitForKeyRead()) << session.screen();
  session.Type("q");
  EXPECT_EQ(session.Finish(), 1) << session.screen();
  EXPECT_NE(session.screen().find("LEFT[]"), std::string::npos) << session.screen();
  EXPECT_EQ(Files(), (std::vector<std::string>{"less_midspin_bug.adofai", "level.adofai"}));
}

// The key wait is for a window a double-click or a drag opened: it comes
// only when the tool was started with nothing or with the level alone. A
// command typed with options ends as soon as the run does, and its closing
// line asks for no key; so does a run whose answers the person ended with
// Ctrl+D.
TEST_F(E2eTest, AKeyIsAwaitedOnlyWithoutOptions) {
  WriteFile(dir_ / "level.adofai", Level("RRURR", ""));
  struct Case {
    std::string args;
    std::string typed;     // after the first prompt, or at once when there is none
    std::string prompt;    // empty: nothing is asked
    bool waits;
    int status;
    std::string shown;     // on the screen
    std::string made;      // the file written, if any
    std::string refusal = "";  // when given: shown for the typed text, then "1" is typed
  };
  const std::string full_done = kDone;
  const Case cases[] = {
      {"", "level.adofai\r1\r", kAskFile, true, 0, full_done, "less_midspin_bug.adofai"},
      {"level.adofai", "1\r", kAskPass, true, 0, full_done, "less_midspin_bug.adofai"},
      {"--midspin level.adofai", "", "", false, 0, "새파일이 생성되었습니다.\r\nLEFT[]", "less_midspin_bug.adofai"},
      {"--lang en level.adofai", "2\r0\r", "1. midspin pass 2. speed pass : ", false, 0,
       "The new file has been written.\r\nLEFT[]", "get_speed.adofai"},
      {"-o out.adofai level.adofai", "1\r", kAskPass, false, 0, "새파일이 생성되었습니다.\r\nLEFT[]", "out.adofai"},
      {"--lang en --midspin nope.adofai", "", "", false, 1,
       "Cannot open the file \"nope.adofai\" (No such file or directory)\r\nLEFT[]", ""},
      // A word where a number belongs: its message right below the answer.
      {"level.adofai", "two words\r", kAskPass, true, 0, std::string(kAskPass) + "two words\r\n숫자를 입력하세요.\r\n",
       "less_midspin_bug.adofai", "숫자를 입력하세요."},
      // Ctrl+D ends the answers: the message on its own line, and no key.
      {"level.adofai", "\x04", kAskPass, false, 1, std::string(kAskPass) + "\r\n입력이 끝나서", ""},
  };
  for (const auto& c : cases) {
    PtySession session(dir_, AfterTheTool(c.args));
    ASSERT_TRUE(session.started());
    if (!c.prompt.empty()) {
      ASSERT_TRUE(session.WaitFor(c.prompt)) << c.args << session.screen();
    }
    session.Type(c.typed);
    if (!c.refusal.empty()) {
      // The refusal, then its question again: only then is the next answer
      // typed, so its echo cannot land inside the message.
      ASSERT_TRUE(session.WaitFor(c.refusal)) << c.args << session.screen();
      ASSERT_TRUE(session.WaitFor(c.prompt, 2)) << c.args << session.screen();
      session.Type("1\r");
    }
    if (c.waits) {
      ASSERT_TRUE(session.WaitFor(full_done)) << c.args << session.screen();
      EXPECT_FALSE(session.WaitFor("LEFT[", 1, 1)) << c.args << ": the tool should wait for a key";
      ASSERT_TRUE(session.WaitForKeyRead()) << c.args << session.screen();
      session.Type("k");
    }
    EXPECT_EQ(session.Finish(), c.status) << c.args << session.screen();
    const std::string& screen = session.screen();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.args << screen;
    EXPECT_NE(screen.find("LEFT[]"), std::string::npos) << c.args << screen;
    EXPECT_EQ(screen.find(c.waits ? "아무 키나 누르면" : "아무 키나"), std::string::npos) << c.args << screen;
    EXPECT_EQ(screen.find("Press any key"), std::string::npos) << c.args << screen;
    EXPECT_EQ(screen.find("파일이름 입력") != std::string::npos, c.prompt == kAskFile) << c.args << screen;
    std::vector<std::string> files{"level.adofai"};
    if (!c.made.empty()) files.push_back(c.made);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Files(), files) << c.args;
    if (!c.made.empty()) fs::remove(dir_ / c.made);
  }
}

}  // namespace
