// Console and files on POSIX systems: UTF-8 prompts, a key read from the
// controlling terminal in non-canonical mode, and output files written
// beside their final name and renamed into place.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "platform/platform.h"

namespace tiletune {

namespace {

// What a signal handler must undo. Handlers can only reach plain static
// storage, so this is the one piece of process-wide state.
struct InterruptCleanup {
  char pending_path[PATH_MAX + 32] = {0};
  volatile sig_atomic_t has_pending = 0;
  struct termios saved_terminal;
  volatile sig_atomic_t terminal_fd = -1;
};
InterruptCleanup g_cleanup;

void OnInterrupt(int sig) {
  if (g_cleanup.has_pending) unlink(g_cleanup.pending_path);
  if (g_cleanup.terminal_fd >= 0) tcsetattr(g_cleanup.terminal_fd, TCSANOW, &g_cleanup.saved_terminal);
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string Reason(int error) { return strerror(error); }

// An arrow or function key sends several bytes (ESC [ A), a character
// outside ASCII several too; the rest of the key arrives together with its
// first byte or right after it. Left unread, it would land on the shell's
// command line.
void DrainKey(int fd) {
  struct pollfd ready = {fd, POLLIN, 0};
  char rest[64];
  while (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0) {
    if (read(fd, rest, sizeof rest) <= 0) break;
  }
}

class PosixConsole : public Console {
 public:
  void WritePrompt(std::string_view text) override {
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
  }
  void WriteMessage(std::string_view text) override {
    fflush(stdout);
    fwrite(text.data(), 1, text.size(), stderr);
    fputc('\n', stderr);
    fflush(stderr);
  }
  bool IsInteractive() override { return isatty(STDIN_FILENO) == 1; }
  void WaitForKey() override {
    // The key comes from the terminal itself, not from standard input, so
    // text left over on the last answer's line does not end the wait.
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct termios raw;
    if (tcgetattr(fd, &g_cleanup.saved_terminal) != 0) {
      close(fd);
      return;
    }
    raw = g_cleanup.saved_terminal;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);  // one key, unseen, Ctrl+C included
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_cleanup.terminal_fd = fd;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
      char key;
      while (read(fd, &key, 1) < 0 && errno == EINTR) {
      }
      DrainKey(fd);
      tcsetattr(fd, TCSANOW, &g_cleanup.saved_terminal);
    }
    g_cleanup.terminal_fd = -1;
    close(fd);
  }
};

class FdSource : public ByteSource {
 public:
  FdSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FdSource() override { close(fd_); }
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw FileError(FileError::Action::kRead, name_, Reason(errno));
    }
  }

 private:
  int fd_;
  std::string name_;
};

class PosixPendingFile : public PendingFile {
 public:
  PosixPendingFile(int fd, std::string temp_path, std::string name)
      : fd_(fd), temp_path_(std::move(temp_path)), name_(std::move(name)) {}
  ~PosixPendingFile() override {
    if (fd_ >= 0) close(fd_);
    if (!committed_) unlink(temp_path_.c_str());
    g_cleanup.has_pending = 0;
  }
  void Write(const char* data, size_t size) override {
    while (size > 0) {
      ssize_t n = write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError(FileError::Action::kWrite, name_, Reason(errno));
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Commit() override {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 || rename(temp_path_.c_str(), name_.c_str()) != 0) {
      throw FileError(FileError::Action::kWrite, name_, Reason(errno));
    }
    committed_ = true;
  }

 private:
  int fd_;
  std::string temp_path_;
  std::string name_;
  bool committed_ = false;
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(FileError::Action::kOpen, name, Reason(errno));
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      close(fd);
      throw FileError(FileError::Action::kOpen, name, Reason(EISDIR));
    }
    return std::make_unique<FdSource>(fd, name);
  }

  bool IsSameFile(const std::string& a, const std::string& b) override {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  bool IsDirectory(const std::string& name) override {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  std::string FullPath(const std::string& name) override {
    char* full = realpath(name.c_str(), nullptr);
    if (full == nullptr) return name;
    std::string path(full);
    free(full);
    return path;
  }

  std::unique_ptr<PendingFile> CreatePending(const std::string& name) override {
    std::string temp_path = name + ".tmp.XXXXXX";
    if (temp_path.size() >= sizeof g_cleanup.pending_path) {
      throw FileError(FileError::Action::kWrite, name, Reason(ENAMETOOLONG));
    }
    // Block the cleanup signals until the handler knows the name, so no
    // interrupt can fall between creating the file and registering it.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    sigaddset(&block, SIGQUIT);
    sigaddset(&block, SIGPIPE);
    sigprocmask(SIG_BLOCK, &block, &old);
    int fd = mkstemp(temp_path.data());
    int error = errno;
    if (fd >= 0) {
      memcpy(g_cleanup.pending_path, temp_path.c_str(), temp_path.size() + 1);
      g_cleanup.has_pending = 1;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0) throw FileError(FileError::Action::kWrite, name, Reason(error));
    // mkstemp makes the file private; give it the mode a new file gets.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return std::make_unique<PosixPendingFile>(fd, std::move(temp_path), name);
  }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::istream& SystemAnswers() { return std::cin; }

std::unique_ptr<Console> MakeSystemConsole() { return std::make_unique<PosixConsole>(); }

std::unique_ptr<FileSystem> MakeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

void InstallInterruptCleanup() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(sig, &action, nullptr);
}

}  // namespace tiletune
