// The platform's output file on a real file system: what may stand at the
// output's name, the new file's temporary name (or none), permissions and
// owner passed on, and every ending by a signal, at the rename included.
// Endings run in a forked child, so the test process keeps its own signals.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tool_run.h"
#include "platform/platform.h"
#include "file_attributes.h"
#include "test_support.h"

namespace tiletune {
namespace {

namespace fs = std::filesystem;
using testing::FakeConsole;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool IsTempName(const std::string& name) {
  return name.size() == 21 && name.rfind("tiletune-", 0) == 0 && name.substr(17) == ".tmp";
}

// Every signal whose default action ends the process that a run can meet
// from outside, and abort().
std::vector<int> EndingSignals() {
  return {SIGHUP, SIGINT,    SIGQUIT,   SIGUSR1,  SIGUSR2, SIGPIPE, SIGALRM,  SIGTERM,  SIGXCPU,
          SIGXFSZ, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX, SIGABRT};
}

// The outcome of a child: its exit status, or 128 + the signal that ended
// it.
struct Ending {
  int status = -1;
  std::string said;  // what the child passed back
};

// Runs `body` in a child with every signal at its default and no core
// files; its return value is the exit status, and `say` is passed back.
Ending InChild(const std::function<int(std::string* say)>& body) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::string said;
    int status = body(&said);
    ssize_t written = write(channel[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? status : 125);
  }
  close(channel[1]);
  Ending ending;
  char buffer[4096];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) ending.said.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ending;
}

// Each test runs twice: new outputs unnamed where the system allows it
// (Linux's O_TMPFILE), and under a temporary name, as elsewhere.
class OutputFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tiletune-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    OutputFileSeamForTests() = OutputFileSeam();
    OutputFileSeamForTests().named_temp_only = GetParam();
    files_ = MakeSystemFileSystem();
  }
  void TearDown() override {
    OutputFileSeamForTests() = OutputFileSeam();
    fs::remove_all(dir_);
  }

  bool named() const { return GetParam(); }

  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The directory while a new output is pending beside `expected`: either
  // no new name at all, or one short temporary name.
  void ExpectPending(const std::vector<std::string>& expected) {
    std::vector<std::string> names = Files();
    std::vector<std::string> temps;
    std::vector<std::string> others;
    for (const auto& name : names) (IsTempName(name) ? temps : others).push_back(name);
    EXPECT_EQ(others, expected);
    EXPECT_EQ(temps.size(), named() || !UnnamedFilesWork() ? 1u : 0u) << ::testing::PrintToString(names);
  }

  bool UnnamedFilesWork() {
    int fd = open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
  }

  std::string Out() { return (dir_ / "out.adofai").string(); }

  fs::path dir_;
  std::unique_ptr<FileSystem> files_;
};

INSTANTIATE_TEST_SUITE_P(Unnamed, OutputFileTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(NamedTemp, OutputFileTest, ::testing::Values(true));

TEST_P(OutputFileTest, TheNewFileTakesItsNameOnlyAtTheCommit) {
  WriteFile(Out(), "earlier\n");
  auto output = files_->CreatePending(Out());
  output->Write("new ", 4);
  output->Write("level\n", 6);
  ExpectPending({"out.adofai"});
  EXPECT_EQ(ReadFile(Out()), "earlier\n");
  output->Commit();
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
  output.reset();
  EXPECT_EQ(ReadFile(Out()), "new level\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
}

TEST_P(OutputFileTest, AnUncommittedFileLeavesNothing) {
  WriteFile(Out(), "earlier\n");
  auto output = files_->CreatePending(Out());
  output->Write("half", 4);
  output.reset();
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
  EXPECT_EQ(ReadFile(Out()), "earlier\n");

  // Without an earlier output, nothing at all.
  fs::remove(Out());
  files_->CreatePending(Out())->Write("half", 4);
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_P(OutputFileTest, EveryLegalNameWorks) {
  // The temporary name is short and taken in the output's directory, so a
  // name of up to 255 bytes (NAME_MAX) works, under a long path too.
  fs::create_directories(dir_ / std::string(200, 'd') / std::string(200, 'e'));
  for (size_t length : {252u, 255u}) {
    std::string base = std::string(length - 7, 'n') + ".adofai";
    for (const fs::path& where : {dir_, dir_ / std::string(200, 'd') / std::string(200, 'e')}) {
      std::string name = (where / base).string();
      auto output = files_->CreatePending(name);
      output->Write("level", 5);
      output->Commit();
      output.reset();
      EXPECT_EQ(ReadFile(name), "level") << length;
      fs::remove(name);
    }
  }
  EXPECT_EQ(Files(), std::vector<std::string>{std::string(200, 'd')});
}

TEST_P(OutputFileTest, ANameInTheCurrentDirectoryWorks) {
  fs::path before = fs::current_path();
  fs::current_path(dir_);
  auto output = files_->CreatePending("here.adofai");
  output->Write("x", 1);
  output->Commit();
  output.reset();
  fs::current_path(before);
  EXPECT_EQ(ReadFile(dir_ / "here.adofai"), "x");
}

// What is not a regular file is refused when the output is started, and
// nothing is touched (a FIFO is not even opened: that would wait here).
void ExpectRefused(FileSystem& files, const std::string& name) {
  try {
    files.CreatePending(name);
    ADD_FAILURE() << name << " was not refused";
  } catch (const FileError& error) {
    EXPECT_EQ(error.action(), FileError::Action::kNotRegularFile) << error.reason();
    EXPECT_EQ(error.name(), name);
  }
}

TEST_P(OutputFileTest, AFifoASocketAndADirectoryAreRefused) {
  ASSERT_EQ(mkfifo(Out().c_str(), 0644), 0);
  ExpectRefused(*files_, Out());
  EXPECT_TRUE(fs::is_fifo(Out()));

  std::string socket_name = (dir_ / "socket.adofai").string();
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_name.size(), sizeof address.sun_path);
  memcpy(address.sun_path, socket_name.c_str(), socket_name.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ExpectRefused(*files_, socket_name);
  EXPECT_TRUE(fs::is_socket(socket_name));
  close(sock);

  fs::create_directory(dir_ / "folder.adofai");
  ExpectRefused(*files_, (dir_ / "folder.adofai").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.adofai"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"folder.adofai", "out.adofai", "socket.adofai"}));
}

TEST_P(OutputFileTest, ADeviceIsRefused) {
  // The device of /dev/null, made here; mknod needs root (and a system that
  // allows it).
  if (mknod(Out().c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "mknod not permitted: " << strerror(errno);
  }
  ExpectRefused(*files_, Out());
  struct stat info;
  ASSERT_EQ(lstat(Out().c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
}

TEST_P(OutputFileTest, WhatTakesTheNameDuringTheRunIsRefusedAtTheCommit) {
  WriteFile(Out(), "earlier\n");
  auto output = files_->CreatePending(Out());
  output->Write("new", 3);
  fs::remove(Out());
  ASSERT_EQ(mkfifo(Out().c_str(), 0644), 0);
  try {
    output->Commit();
    ADD_FAILURE() << "a FIFO was replaced";
  } catch (const FileError& error) {
    EXPECT_EQ(error.action(), FileError::Action::kNotRegularFile);
  }
  // The new file is gone at once, not only when the object goes.
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
  output.reset();
  EXPECT_TRUE(fs::is_fifo(Out()));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
}

// A link stands for what it leads to: one to a device or a FIFO (as
// /dev/stdout leads to a terminal or a pipe) is refused before anything is
// written, and the link stays.
TEST_P(OutputFileTest, ALinkToSomethingNotARegularFileIsRefused) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  for (const std::string& target : std::vector<std::string>{"/dev/null", (dir_ / "fifo").string()}) {
    fs::remove(Out());
    fs::create_symlink(target, Out());
    try {
      files_->CreatePending(Out());
      ADD_FAILURE() << target << " taken as an output";
    } catch (const FileError& error) {
      EXPECT_EQ(error.action(), FileError::Action::kNotRegularFile) << target;
    }
    EXPECT_TRUE(fs::is_symlink(Out())) << target;
    EXPECT_EQ(fs::read_symlink(Out()), target);
    EXPECT_EQ(Files(), (std::vector<std::string>{"fifo", "out.adofai"})) << target;
  }
}

// A level and its list of changes are put in place together or not at all:
// whichever of them fails at the commit, after the other is ready, both
// older files stay as they were and no temporary file is left. The same
// where the file system refuses hard links (FAT, exFAT; played through
// the seam), so the older files are kept aside by moving their names; and
// an older file that cannot be kept aside or replaced at all (immutable)
// is refused before anything moves.
TEST_P(OutputFileTest, AGroupIsCommittedWholeOrNotAtAll) {
  struct Case {
    const char* name;
    void (*before_rename)();
    bool (*rename_fails)(const std::string&);
  };
  static fs::path level_name, list_name;
  level_name = Out();
  list_name = dir_ / "changes.csv";
  const Case cases[] = {
      {"the level's move fails", nullptr, [](const std::string& name) { return name == level_name.string(); }},
      {"the list's move fails", nullptr, [](const std::string& name) { return name == list_name.string(); }},
      {"the level's name becomes a FIFO",
       [] {
         fs::remove(level_name);
         mkfifo(level_name.c_str(), 0644);
       },
       nullptr},
      {"the older list is immutable",
       [] {
         if (!testing::SetFileAttribute(list_name.string(), FS_IMMUTABLE_FL, true)) {
           // Where attributes cannot be set, its move fails instead.
           OutputFileSeamForTests().rename_fails = [](const std::string& name) { return name == list_name.string(); };
         }
       },
       nullptr},
      {"everything succeeds", nullptr, nullptr},
  };
  for (bool links_refused : {false, true}) {
  for (const Case& c : cases) {
    fs::remove(Out());
    WriteFile(Out(), "earlier level\n");
    WriteFile(list_name, "earlier list\n");
    OutputFileSeamForTests().before_rename = c.before_rename;
    OutputFileSeamForTests().rename_fails = c.rename_fails;
    OutputFileSeamForTests().hard_links_refused = links_refused;
    bool succeeds = c.before_rename == nullptr && c.rename_fails == nullptr;
    Ending ending = InChild([&](std::string* say) {
      auto list = files_->CreatePending(list_name.string());
      auto level = files_->CreatePending(Out());
      list->Write("new list\n", 9);
      level->Write("new level\n", 10);
      PendingFile* group[] = {list.get(), level.get()};
      try {
        PendingFile::CommitTogether(group);
      } catch (const FileError&) {
        *say = "refused";
      }
      return 0;
    });
    testing::SetFileAttribute(list_name.string(), FS_IMMUTABLE_FL, false);
    std::string name = std::string(c.name) + (links_refused ? ", without hard links" : "");
    EXPECT_EQ(ending.status, 0) << name;
    EXPECT_EQ(ending.said, succeeds ? "" : "refused") << name;
    EXPECT_EQ(ReadFile(list_name), succeeds ? "new list\n" : "earlier list\n") << name;
    if (!fs::is_fifo(Out())) {
      EXPECT_EQ(ReadFile(Out()), succeeds ? "new level\n" : "earlier level\n") << name;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"changes.csv", "out.adofai"})) << name;
  }
  }
}

// A folder that allows new names but no removal (chattr +a): a new output
// is linked straight to its name where the system has unnamed files, and
// refused before anything is made where it has not; an older output, which
// cannot be replaced there, is refused and kept. Nothing is left behind.
TEST_P(OutputFileTest, AnAppendOnlyFolderIsLeftWithoutATemporaryFile) {
  const fs::path folder = dir_ / "d";
  fs::create_directory(folder);
  WriteFile(folder / "old.adofai", "earlier\n");
  testing::FileAttribute append(folder.string(), FS_APPEND_FL);
  if (!append.set()) GTEST_SKIP() << "no append-only folders here";
  for (std::string base : {"new.adofai", "old.adofai"}) {
    bool written = base == "new.adofai" && !named() && UnnamedFilesWork();
    try {
      auto output = files_->CreatePending((folder / base).string());
      output->Write("new\n", 4);
      output->Commit();
      EXPECT_TRUE(written) << base;
    } catch (const FileError& error) {
      EXPECT_FALSE(written) << base << ": " << error.reason();
      EXPECT_EQ(error.cause(), FileError::Cause::kNoChangeAllowed) << base << ": " << error.reason();
    }
    EXPECT_EQ(files_->TakeLeftovers(), std::vector<std::string>{}) << base;
    if (written) {
      EXPECT_EQ(ReadFile(folder / base), "new\n");
    }
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"old.adofai"};
  if (UnnamedFilesWork() && !named()) expected.insert(expected.begin(), "new.adofai");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ReadFile(folder / "old.adofai"), "earlier\n");
}

TEST_P(OutputFileTest, ALinkIsReplacedAndItsTargetKept) {
  WriteFile(dir_ / "target.adofai", "target\n");
  fs::create_symlink("target.adofai", Out());
  auto output = files_->CreatePending(Out());
  output->Write("new", 3);
  output->Commit();
  output.reset();
  EXPECT_FALSE(fs::is_symlink(Out()));
  EXPECT_EQ(ReadFile(Out()), "new");
  EXPECT_EQ(ReadFile(dir_ / "target.adofai"), "target\n");
}

mode_t ModeOf(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_P(OutputFileTest, AReplacedOutputKeepsItsPermissionBits) {
  for (mode_t mode : {0640, 0604, 0600, 0755, 0444}) {
    WriteFile(Out(), "earlier\n");
    ASSERT_EQ(chmod(Out().c_str(), mode), 0);
    auto output = files_->CreatePending(Out());
    // A new file is private while it is written.
    output->Write("new", 3);
    output->Commit();
    output.reset();
    EXPECT_EQ(ModeOf(Out()), mode) << std::oct << mode;
    EXPECT_EQ(ReadFile(Out()), "new");
    fs::remove(Out());
  }
}

TEST_P(OutputFileTest, ANewOutputGetsTheUsualMode) {
  for (mode_t mask : {022, 077, 002}) {
    mode_t before = umask(mask);
    auto output = files_->CreatePending(Out());
    output->Commit();
    output.reset();
    umask(before);
    EXPECT_EQ(ModeOf(Out()), 0666 & ~mask) << std::oct << mask;
    fs::remove(Out());
  }
}

TEST_P(OutputFileTest, AReplacedOutputKeepsItsOwnerForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  WriteFile(Out(), "earlier\n");
  ASSERT_EQ(chown(Out().c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod(Out().c_str(), 02640), 0);
  auto output = files_->CreatePending(Out());
  output->Commit();
  output.reset();
  struct stat info;
  ASSERT_EQ(stat(Out().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 02640u);
}

// A child that starts an output, writes 64 KiB into it and is ended by
// `sig` before the commit.
TEST_P(OutputFileTest, EverySignalBeforeTheCommitLeavesTheOlderOutput) {
  WriteFile(Out(), "earlier\n");
  for (int sig : EndingSignals()) {
    Ending ending = InChild([&](std::string*) {
      InstallInterruptCleanup();
      auto output = files_->CreatePending(Out());
      std::string block(65536, 'x');
      output->Write(block.data(), block.size());
      kill(getpid(), sig);
      return 99;
    });
    EXPECT_EQ(ending.status, 128 + sig) << strsignal(sig);
    EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"}) << strsignal(sig);
    EXPECT_EQ(ReadFile(Out()), "earlier\n") << strsignal(sig);
  }
}

TEST_P(OutputFileTest, AWriteSizeLimitLeavesTheOlderOutput) {
  WriteFile(Out(), "earlier\n");
  Ending ending = InChild([&](std::string*) {
    InstallInterruptCleanup();
    auto output = files_->CreatePending(Out());
    struct rlimit limit = {65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string block(1 << 20, 'x');
    output->Write(block.data(), block.size());
    return 99;
  });
  EXPECT_EQ(ending.status, 128 + SIGXFSZ);
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
  EXPECT_EQ(ReadFile(Out()), "earlier\n");

  // Where SIGXFSZ is ignored the write fails instead, and says so.
  ending = InChild([&](std::string* say) {
    signal(SIGXFSZ, SIG_IGN);
    InstallInterruptCleanup();
    auto output = files_->CreatePending(Out());
    struct rlimit limit = {65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string block(1 << 20, 'x');
    try {
      output->Write(block.data(), block.size());
    } catch (const FileError& error) {
      *say = error.reason();
      return 1;
    }
    return 99;
  });
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(ending.said, strerror(EFBIG));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.adofai"});
  EXPECT_EQ(ReadFile(Out()), "earlier\n");
}

// The seam's actions at the rename, for the child. Plain functions, so the
// seam stays a plain pointer.
std::string g_output_name;
void SignalAtTheRename() { kill(getpid(), SIGTERM); }
void SignalAndAFifoAtTheRename() {
  kill(getpid(), SIGTERM);
  unlink(g_output_name.c_str());
  mkfifo(g_output_name.c_str(), 0644);
}
void AFifoAtTheRename() {
  unlink(g_output_name.c_str());
  mkfifo(g_output_name.c_str(), 0644);
}
std::string g_folder_name;
void AnAppendOnlyFolderAtTheRename() { testing::SetFileAttribute(g_folder_name, FS_APPEND_FL, true); }

// A whole run of the tool with the real files, in a child: the midspin pass
// on a small level into out.adofai. Passes back standard error.
Ending RunTheTool(const fs::path& dir, void (*at_the_rename)()) {
  return InChild([&](std::string* say) {
    InstallInterruptCleanup();
    OutputFileSeamForTests().before_rename = at_the_rename;
    auto files = MakeSystemFileSystem();
    FakeConsole console;
    std::istringstream answers("1\n");
    RunOptions options;
    options.level_name = (dir / "level.adofai").string();
    options.output_path = (dir / "out.adofai").string();
    int status = RunTool(console, answers, *files, options);
    *say = console.err + "\x01" + console.out;
    return status;
  });
}

constexpr char kLevel[] = "{\n\t\"pathData\": \"RRR\",\n\t\"actions\":\n\t[\n\t]\n}\n";
constexpr char kLevelOut[] = "{\r\n\t\"pathData\": \"RRR\",\r\n\t\"actions\":\r\n\t[\r\n\t]\r\n}\r\n";

TEST_P(OutputFileTest, ASignalAtTheRenameWaitsForTheSuccessAndDoesNotFailIt) {
  WriteFile(dir_ / "level.adofai", kLevel);
  WriteFile(Out(), "earlier\n");
  Ending ending = RunTheTool(dir_, SignalAtTheRename);
  EXPECT_EQ(ending.status, 0) << ending.said;
  EXPECT_NE(ending.said.find("만든 파일: " + Out()), std::string::npos) << ending.said;
  EXPECT_NE(ending.said.find("새파일이 생성되었습니다."), std::string::npos) << ending.said;
  EXPECT_EQ(ReadFile(Out()), kLevelOut);
  EXPECT_EQ(Files(), (std::vector<std::string>{"level.adofai", "out.adofai"}));
}

TEST_P(OutputFileTest, ASignalAtAFailedRenameEndsTheRunAndLeavesNothing) {
  WriteFile(dir_ / "level.adofai", kLevel);
  WriteFile(Out(), "earlier\n");
  g_output_name = Out();
  Ending ending = RunTheTool(dir_, SignalAndAFifoAtTheRename);
  EXPECT_EQ(ending.status, 128 + SIGTERM) << ending.said;
  EXPECT_EQ(ending.said, "");
  EXPECT_TRUE(fs::is_fifo(Out()));
  EXPECT_EQ(Files(), (std::vector<std::string>{"level.adofai", "out.adofai"}));
}

TEST_P(OutputFileTest, AFailedRenameWithoutASignalIsReported) {
  WriteFile(dir_ / "level.adofai", kLevel);
  WriteFile(Out(), "earlier\n");
  g_output_name = Out();
  Ending ending = RunTheTool(dir_, AFifoAtTheRename);
  EXPECT_EQ(ending.status, 1) << ending.said;
  EXPECT_NE(ending.said.find("\"" + Out() + "\""), std::string::npos) << ending.said;
  EXPECT_EQ(ending.said.find("만든 파일"), std::string::npos) << ending.said;
  EXPECT_TRUE(fs::is_fifo(Out()));
  EXPECT_EQ(Files(), (std::vector<std::string>{"level.adofai", "out.adofai"}));
}

// A temporary name made at the start (where there are no unnamed files)
// that the folder then allows no one to remove is named to the person;
// with an unnamed file there is none to name.
TEST_P(OutputFileTest, AFileTheRunCannotRemoveIsNamed) {
  WriteFile(dir_ / "level.adofai", kLevel);
  WriteFile(Out(), "earlier\n");
  g_folder_name = dir_.string();
  if (!testing::SetFileAttribute(g_folder_name, FS_APPEND_FL, true)) GTEST_SKIP() << "no append-only folders here";
  testing::SetFileAttribute(g_folder_name, FS_APPEND_FL, false);
  Ending ending = RunTheTool(dir_, AnAppendOnlyFolderAtTheRename);
  testing::SetFileAttribute(g_folder_name, FS_APPEND_FL, false);
  EXPECT_EQ(ending.status, 1) << ending.said;
  EXPECT_EQ(ReadFile(Out()), "earlier\n");
  std::vector<std::string> temps;
  for (const auto& name : Files()) {
    if (IsTempName(name)) temps.push_back(name);
  }
  const std::string told = "이번 실행에서 만든 파일을 지울 수 없었습니다: ";
  if (named() || !UnnamedFilesWork()) {
    ASSERT_EQ(temps.size(), 1u) << ending.said;
    EXPECT_NE(ending.said.find(told + "\"" + (dir_ / temps[0]).string() + "\""), std::string::npos) << ending.said;
  } else {
    EXPECT_EQ(temps, std::vector<std::string>{});
    EXPECT_EQ(ending.said.find(told), std::string::npos) << ending.said;
  }
}

// An older file the commit could not replace is refused when the output is
// started, before anything is made: an immutable one, one in an
// append-only folder, and another user's in a sticky folder (where the
// second name the commit keeps for it could not be removed either). In a
// sticky folder the user's own older file is replaced, and so is any
// older file in a sticky folder of the user's own.
TEST_P(OutputFileTest, AnOlderFileTheCommitCannotReplaceIsRefusedAtTheStart) {
  constexpr uid_t kRoot = 0;
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* name;
    int file_attribute;    // chattr of the older file, or 0
    int folder_attribute;  // ... of its folder
    bool sticky;           // a folder of mode 1777, as /tmp
    uid_t folder_owner;
    uid_t file_owner;
    bool as_other;         // the run is the other user's
    std::string said;      // "written", or the cause of the refusal
  };
  const std::string refused_no_change = "refused " + std::to_string(int(FileError::Cause::kNoChangeAllowed));
  const std::string refused_owner = "refused " + std::to_string(int(FileError::Cause::kOwnedByOther));
  const Case cases[] = {
      {"an immutable older file", FS_IMMUTABLE_FL, 0, false, kRoot, kRoot, false, refused_no_change},
      {"an append-only folder", 0, FS_APPEND_FL, false, kRoot, kRoot, false, refused_no_change},
      {"another user's file in a sticky folder", 0, 0, true, kRoot, kRoot, true, refused_owner},
      {"the user's own file in a sticky folder", 0, 0, true, kRoot, kOther, true, "written"},
      {"a sticky folder of the user's own", 0, 0, true, kOther, kRoot, true, "written"},
  };
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const fs::path folder = dir_ / "f";
  const fs::path older = folder / "out.adofai";
  for (const Case& c : cases) {
    bool owners = c.sticky || c.as_other;
    if (owners && geteuid() != 0) continue;  // only root gives files away and becomes another user
    fs::create_directory(folder);
    WriteFile(older, "earlier\n");
    chmod(older.c_str(), 0666);
    if (c.sticky) chmod(folder.c_str(), 01777);
    if (owners && (chown(folder.c_str(), c.folder_owner, 0) != 0 || chown(older.c_str(), c.file_owner, 0) != 0)) {
      ADD_FAILURE() << c.name << ": chown " << strerror(errno);
    }
    testing::FileAttribute file_attribute(older.string(), c.file_attribute);
    testing::FileAttribute folder_attribute(folder.string(), c.folder_attribute);
    bool attributes_set = (c.file_attribute == 0 || file_attribute.set()) &&
                          (c.folder_attribute == 0 || folder_attribute.set());
    if (attributes_set) {
      Ending ending = InChild([&](std::string* say) {
        if (c.as_other && (setgroups(0, nullptr) != 0 || setgid(kOther) != 0 || setuid(kOther) != 0)) return 2;
        std::unique_ptr<PendingFile> output;
        try {
          output = files_->CreatePending(older.string());
        } catch (const FileError& error) {
          *say = "refused " + std::to_string(int(error.cause()));
          // Nothing was made: the folder holds the older file alone.
          return fs::directory_iterator(folder) == fs::directory_iterator() ? 3 : 0;
        }
        output->Write("new\n", 4);
        try {
          output->Commit();
          *say = "written";
        } catch (const FileError& error) {
          *say = "refused at the commit: " + error.reason();
        }
        output.reset();
        for (const std::string& name : files_->TakeLeftovers()) *say += ", left " + name;
        return 0;
      });
      EXPECT_EQ(ending.status, 0) << c.name;
      EXPECT_EQ(ending.said, c.said) << c.name;
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
      EXPECT_EQ(names, std::vector<std::string>{"out.adofai"}) << c.name;
      EXPECT_EQ(ReadFile(older), c.said == "written" ? "new\n" : "earlier\n") << c.name;
    }
    testing::SetFileAttribute(older.string(), c.file_attribute, false);
    testing::SetFileAttribute(folder.string(), c.folder_attribute, false);
    fs::remove_all(folder);
  }
}

// Names are compared by the folder they reach and the name in it, whether
// the file exists yet or not: a link to a folder leads to its target, and
// ".." after a link to the target's parent.
TEST_P(OutputFileTest, NamesAreComparedByTheFolderTheyReach) {
  fs::create_directories(dir_ / "real");
  fs::create_directories(dir_ / "other" / "sub");
  fs::create_directory_symlink("real", dir_ / "alias");
  fs::create_directory_symlink("other/sub", dir_ / "deep");
  WriteFile(dir_ / "real" / "old.csv", "older\n");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"real/c.csv", "alias/c.csv", true},
      {"real/old.csv", "alias/old.csv", true},
      {"real/c.csv", "real/./c.csv", true},
      {"real/../c.csv", "c.csv", true},
      {"deep/../c.csv", "other/c.csv", true},
      {"deep/../c.csv", "c.csv", false},
      {"real/c.csv", "real/d.csv", false},
      {"missing/c.csv", "missing/c.csv", true},
      {"missing/c.csv", "real/c.csv", false},
  };
  for (const Case& c : cases) {
    const std::string a = (dir_ / c.a).string(), b = (dir_ / c.b).string();
    EXPECT_EQ(files_->IsSamePlace(a, b), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(files_->IsSamePlace(b, a), c.same) << c.b << " and " << c.a;
  }
}

}  // namespace
}  // namespace tiletune
