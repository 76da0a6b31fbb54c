// Console and files on POSIX systems: UTF-8 prompts, a key read from the
// controlling terminal in non-canonical mode, and output files written
// beside their final name and renamed into place.
//
// Output files. The new file gets no name while it is written: on Linux it
// is an unnamed file in the output's directory (O_TMPFILE), linked under a
// short temporary name and renamed over the output only at the commit. Where
// that is not available (another system, a file system without it, no
// /proc), it is written under a short temporary name in the output's
// directory ("tiletune-XXXXXXXX.tmp", never longer than any legal output
// name needs, as names are taken relative to the directory), removed on
// every ending a program can catch. An existing output that is not a
// regular file, or a symbolic link to one that is not, is refused, at the
// start and again at the commit; a replaced regular file passes its
// permission bits on (and, for root, its owner and group). A level and the
// files that describe it are committed as one group: all checked first,
// every older file kept aside (a second link, or its name moved aside where
// links are refused), then each moved in (renameat2's exchange where the
// file system has it), so a failing move puts the earlier ones back. A new
// output with no older file is linked straight from its unnamed file to its
// name, so a folder that allows no removal (append-only) never holds a
// temporary name; a name the tool cannot remove again is told. An older
// file the commit could not replace (immutable, in an append-only folder,
// or another user's in a sticky folder, where the second name kept for it
// could not be removed either) is refused when the output is started,
// before anything is made, and again at the commit. Each new file is
// flushed to the disk (fsync) before it takes its name, and its folder
// after, so a power cut leaves the older file or the new one whole, never
// an empty or partial file under the output's name.
//
// Signals. Every signal whose default action ends the process, and that is
// not ignored when the tool starts, is caught: the handler removes a named
// pending file, gives the terminal back its mode, and ends the process by
// the same signal. The asynchronous ones are held from just before the
// rename until the PendingFile is destroyed (after the success message);
// once the output is in place, a signal no longer fails the run: the run
// goes on to its end and exits 0, and a wait for a key is cut short.
// Faults (SIGSEGV and kin) cannot be held; they end the process as ever.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tiletune {

namespace {

// What a signal handler must undo or know. Handlers can only reach plain
// static storage, so this is the one piece of process-wide state.
struct InterruptCleanup {
  // The temporary names of pending files, relative to their directories:
  // a run may write the output and its list of changes at once.
  struct PendingName {
    volatile sig_atomic_t used = 0;
    int dir_fd = -1;
    char name[NAME_MAX + 1] = {0};
  } pending[4];
  bool slot_taken[4] = {false, false, false, false};  // never read by the handler
  // The output is in place: the run has succeeded, whatever comes now.
  volatile sig_atomic_t committed = 0;
  // A signal came after the commit: nobody waits for a key any more.
  volatile sig_atomic_t end_requested = 0;
  struct termios saved_terminal;
  volatile sig_atomic_t terminal_fd = -1;
};
InterruptCleanup g_cleanup;

OutputFileSeam g_seam;

// Faults: raised by the instruction that failed, so they cannot wait.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// The asynchronous signals whose default action ends the process: those
// held during a commit.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
                  SIGVTALRM, SIGPROF}) {
    sigaddset(&set, sig);
  }
#ifdef __linux__
  sigaddset(&set, SIGSTKFLT);
  sigaddset(&set, SIGIO);
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

bool IsFault(int sig) {
  for (int fault : kFaultSignals) {
    if (sig == fault) return true;
  }
  return false;
}

void OnEndingSignal(int sig) {
  int saved_errno = errno;
  if (g_cleanup.committed && !IsFault(sig)) {
    // The output is in place and the success has been told (the signal was
    // held until then): the run has succeeded. A wait for a key ends here,
    // with the line feed the run would have ended its output with;
    // otherwise the run goes on to its end by itself.
    if (g_cleanup.terminal_fd >= 0) {
      tcsetattr(g_cleanup.terminal_fd, TCSANOW, &g_cleanup.saved_terminal);
      ssize_t ignored = write(STDOUT_FILENO, "\n", 1);
      (void)ignored;
      _exit(0);
    }
    g_cleanup.end_requested = 1;
    errno = saved_errno;
    return;
  }
  for (const auto& pending : g_cleanup.pending) {
    if (pending.used) unlinkat(pending.dir_fd, pending.name, 0);
  }
  if (g_cleanup.terminal_fd >= 0) tcsetattr(g_cleanup.terminal_fd, TCSANOW, &g_cleanup.saved_terminal);
  // End by the same signal, so the parent sees what ended the run. (A fault
  // returns to its instruction, which fails again, now with the default.)
  signal(sig, SIG_DFL);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, sig);
  sigprocmask(SIG_UNBLOCK, &self, nullptr);
  raise(sig);
}

// Holds the ending signals; `previous` gets the mask to go back to.
void HoldSignals(sigset_t* previous) {
  sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, previous);
}

void ReleaseSignals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

std::string Reason(int error) { return strerror(error); }

// The common reasons a file does not open, which the tool words itself.
FileError::Cause CauseOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileError::Cause::kNoSuchFile;
    case EACCES:
    case EPERM:
      return FileError::Cause::kPermission;
    case EISDIR:
      return FileError::Cause::kIsDirectory;
    default:
      return FileError::Cause::kOther;
  }
}

FileError CannotOpen(const std::string& name, int error) {
  return FileError(FileError::Action::kOpen, name, Reason(error), CauseOf(error));
}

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
    // From here a signal ends the wait itself; one that came before, after
    // the output was in place, has asked for the end already.
    if (!g_cleanup.end_requested && tcsetattr(fd, TCSANOW, &raw) == 0) {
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
  // Only a regular file: a device may seek and still not give its bytes
  // again.
  bool Rewind() override {
    struct stat info;
    return fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && lseek(fd_, 0, SEEK_SET) == 0;
  }
  std::optional<size_t> ReadTail(char* buffer, size_t size) override {
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    size_t length = static_cast<size_t>(info.st_size);
    size = std::min(size, length);
    size_t got = 0;
    // pread leaves the offset the copy reads from as it was.
    while (got < size) {
      ssize_t n = pread(fd_, buffer + got, size - got, static_cast<off_t>(length - size + got));
      if (n == 0) break;  // the file shrank meanwhile
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError(FileError::Action::kRead, name_, Reason(errno));
      got += static_cast<size_t>(n);
    }
    return got;
  }

 private:
  int fd_;
  std::string name_;
};

// A short temporary name for an output in the making: the same length for
// every output, and unlikely to be taken.
std::string NewTempName() {
  static uint64_t counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
               (static_cast<uint64_t>(now.tv_sec) << 20) ^ (++counter * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;  // splitmix64's finish
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  std::string name = "tiletune-";
  for (int i = 0; i < 8; ++i, x >>= 5) name.push_back("0123456789abcdefghijklmnopqrstuv"[x & 31]);
  return name + ".tmp";
}

// Makes `name` (in the directory `dir_fd`) the one the signal handler
// removes. Signals must be held.
void RegisterPending(int slot, int dir_fd, const std::string& name) {
  if (slot < 0) return;
  auto& pending = g_cleanup.pending[slot];
  pending.dir_fd = dir_fd;
  memcpy(pending.name, name.c_str(), name.size() + 1);
  pending.used = 1;
}

// The handler no longer removes the name of `slot`. Signals must be held.
void ForgetPending(int slot) {
  if (slot >= 0) g_cleanup.pending[slot].used = 0;
}

// A slot for one more pending file, or -1 when all are taken (then a
// signal cannot remove its name). Signals must be held.
int TakeSlot() {
  for (int slot = 0; slot < 4; ++slot) {
    if (!g_cleanup.slot_taken[slot]) {
      g_cleanup.slot_taken[slot] = true;
      return slot;
    }
  }
  return -1;
}

void GiveBackSlot(int slot) {
  if (slot < 0) return;
  g_cleanup.pending[slot].used = 0;
  g_cleanup.slot_taken[slot] = false;
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

FileError NotRegularFile(const std::string& name) {
  return FileError(FileError::Action::kNotRegularFile, name, std::string());
}

// The commit's hold on the ending signals: taken once for each file of a
// committed group, and let go when the last of them is destroyed, so the
// success is told before any held signal comes through. Never touched by
// the handler.
int g_commit_holds = 0;
sigset_t g_before_commit;

void TakeCommitHold() {
  if (g_commit_holds++ == 0) HoldSignals(&g_before_commit);
}

void GiveBackCommitHold() {
  if (--g_commit_holds == 0) ReleaseSignals(g_before_commit);
}

// What stands at `base` in `dir_fd` may be replaced by a new file: nothing,
// a regular file, or a symbolic link that does not lead to something else
// (a link to a device, such as /dev/stdout, stands for that device). Throws
// FileError otherwise; returns the kind of what is there, 0 for nothing.
mode_t CheckOutputPlace(int dir_fd, const std::string& base, const std::string& name, struct stat* found) {
  if (fstatat(dir_fd, base.c_str(), found, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return 0;
    throw FileError(FileError::Action::kWrite, name, Reason(errno));
  }
  if (S_ISLNK(found->st_mode)) {
    struct stat target;
    if (fstatat(dir_fd, base.c_str(), &target, 0) == 0 && !S_ISREG(target.st_mode)) throw NotRegularFile(name);
    return S_IFLNK;
  }
  if (!S_ISREG(found->st_mode)) throw NotRegularFile(name);
  return S_IFREG;
}

#if defined(__linux__) && defined(RENAME_EXCHANGE)
// 0, or the error; EINVAL or ENOSYS where the file system cannot.
int Rename2(int dir_fd, const char* from, const char* to, unsigned flags) {
  // File systems without hard links (FAT, exFAT) have no exchange either.
  if ((flags & RENAME_EXCHANGE) != 0 && g_seam.hard_links_refused) return EINVAL;
  return renameat2(dir_fd, from, dir_fd, to, flags) == 0 ? 0 : errno;
}
#endif

// linkat, refused as FAT and exFAT refuse it where the test seam plays one.
int Link(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (g_seam.hard_links_refused) {
    errno = EPERM;
    return -1;
  }
  return linkat(from_dir, from, to_dir, to, flags);
}

// Whether `base` in `dir_fd` ("." for the folder itself) is append-only or
// immutable: a name in such a folder can be added but never removed or
// replaced, and such a file is never replaced. False where the system
// cannot tell.
bool RefusesChange(int dir_fd, const char* base) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  int fd = openat(dir_fd, base, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool refuses = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  close(fd);
  return refuses;
#else
  (void)dir_fd;
  (void)base;
  return false;
#endif
}

FileError NoChangeAllowed(const std::string& name) {
  return FileError(FileError::Action::kWrite, name, Reason(EPERM), FileError::Cause::kNoChangeAllowed);
}

// Whether this process may override the owner rules of a folder, as root
// usually may (CAP_FOWNER).
bool MayOverrideOwners() {
#if defined(__linux__) && defined(_LINUX_CAPABILITY_VERSION_3)
  struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) == 0) {
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
  }
#endif
  return geteuid() == 0;
}

// Whether the name whose lstat is `found` may be removed or replaced in
// the folder `dir_fd`. In a sticky folder (/tmp, say) only the name's
// owner or the folder's may: the move over another user's older file
// fails there, and the second name the commit keeps for that file, which
// belongs to that user too, could never be removed again.
bool MayRemoveIn(int dir_fd, const struct stat& found) {
  struct stat folder;
  if (fstat(dir_fd, &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return true;
  uid_t self = geteuid();
  return found.st_uid == self || folder.st_uid == self || MayOverrideOwners();
}

// What the commit would meet at an older output of the kind `kind` (0 for
// none, S_IFREG, S_IFLNK; `found` its lstat): a folder or a file that
// allows no change, or a name this user may not remove. Checked when the
// output is started, so nothing is made for a run that cannot end well
// (and a dry run refuses what the run would), and again at the commit.
void CheckReplaceable(int dir_fd, const std::string& base, const std::string& name, mode_t kind,
                      const struct stat& found) {
  if (kind == 0) return;
  if (RefusesChange(dir_fd, ".") || (kind == S_IFREG && RefusesChange(dir_fd, base.c_str()))) {
    throw NoChangeAllowed(name);
  }
  if (!MayRemoveIn(dir_fd, found)) {
    throw FileError(FileError::Action::kWrite, name, Reason(EPERM), FileError::Cause::kOwnedByOther);
  }
}

// Flushes what was written to `fd` to the disk. False, with errno, when
// that failed; a file system that cannot flush (EINVAL) has nothing to.
bool SyncToDisk(int fd) {
  for (;;) {
    if (fsync(fd) == 0) return true;
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == ENOTSUP;
  }
}

// Splits an output's name into its folder and its name there.
void SplitName(const std::string& name, std::string* dir, std::string* base) {
  size_t slash = name.rfind('/');
  *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  *base = slash == std::string::npos ? name : name.substr(slash + 1);
}

int OpenFolder(const std::string& dir) {
#ifdef O_PATH
  return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// The names a run made and could not remove again, for the person to.
using Leftovers = std::shared_ptr<std::vector<std::string>>;

class PosixPendingFile : public PendingFile {
 public:
  // `fd` is open on the new file; `temp_name` is its name in `dir_fd`, or
  // empty while it has none.
  PosixPendingFile(int slot, int dir_fd, int fd, std::string temp_name, std::string base, std::string name,
                   Leftovers leftovers)
      : slot_(slot),
        dir_fd_(dir_fd),
        fd_(fd),
        temp_name_(std::move(temp_name)),
        base_(std::move(base)),
        name_(std::move(name)),
        leftovers_(std::move(leftovers)) {}
  ~PosixPendingFile() override {
    sigset_t previous;
    HoldSignals(&previous);
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temp_name_.empty()) Remove(temp_name_);
    GiveBackSlot(slot_);
    close(dir_fd_);
    ReleaseSignals(previous);
    // Held since the commit: let them through now, the success told.
    if (holding_) GiveBackCommitHold();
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
      written_ += static_cast<size_t>(n);
    }
    StartWriteback();
  }
  void Commit() override {
    PendingFile* self = this;
    CommitGroup(std::span<PendingFile* const>(&self, 1));
  }

 protected:
  // Everything that can be checked is checked for every file before the
  // first one moves. Then every older file is kept aside, so that before
  // any new file moves each one can go back: by a second name (a link),
  // or where the file system refuses links, by moving its name aside; one
  // that cannot be kept aside is refused here, before any move. Then each
  // new file takes its name (on Linux by exchanging the two names where
  // the file system can), and a move that fails puts every earlier one
  // back.
  void CommitGroup(std::span<PendingFile* const> files) override {
    for (size_t k = 0; k < files.size(); ++k) TakeCommitHold();
    if (g_seam.before_rename != nullptr) g_seam.before_rename();
    size_t moved = 0;
    try {
      for (PendingFile* file : files) As(file).Prepare();
      for (PendingFile* file : files) As(file).KeepOldAside();
      for (; moved < files.size(); ++moved) As(files[moved]).MoveIn();
    } catch (...) {
      // The older outputs are as they were; the new files go. Then the held
      // signals come through and end the run as they would have.
      while (moved > 0) As(files[--moved]).MoveBack();
      for (PendingFile* file : files) As(file).Abandon();
      for (size_t k = 0; k < files.size(); ++k) GiveBackCommitHold();
      throw;
    }
    for (PendingFile* file : files) As(file).Finish();
    // Each folder once: the level and its lists mostly share one.
    std::vector<std::pair<dev_t, ino_t>> synced;
    for (PendingFile* file : files) As(file).SyncFolder(synced);
    g_cleanup.committed = 1;
  }

 private:
  static PosixPendingFile& As(PendingFile* file) { return *static_cast<PosixPendingFile*>(file); }

  // With the signals held: checks the output again, passes its permissions
  // on, and closes the new file once it has a name.
  void Prepare() {
    replacing_ = CheckOutputPlace(dir_fd_, base_, name_, &old_);
    // What the folder or the older file forbids would fail the move
    // halfway, with nothing to put back by.
    CheckReplaceable(dir_fd_, base_, name_, replacing_, old_);
    KeepPermissions(replacing_ == S_IFREG ? &old_ : nullptr);
    // The data reaches the disk before any name leads to it.
    if (!SyncToDisk(fd_)) throw FileError(FileError::Action::kWrite, name_, Reason(errno));
    // An unnamed file that replaces nothing is linked straight to its name
    // at the move: no temporary name at all, which a folder that allows
    // new names but no removal (append-only) would keep for good.
    if (temp_name_.empty() && replacing_ != 0) LinkUnnamed();
    if (!temp_name_.empty()) CloseFile();
    if (g_seam.rename_fails != nullptr && g_seam.rename_fails(name_)) rename_refused_ = true;
  }

  // Gives the older output a second name to put it back by: a link, or
  // where links are refused, its own name moved aside. Throws, with the
  // name as it was, when neither can be made.
  void KeepOldAside() {
    if (replacing_ == 0) return;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string backup = NewTempName();
      if (Link(dir_fd_, base_.c_str(), dir_fd_, backup.c_str(), 0) == 0) {
        backup_name_ = std::move(backup);
        return;
      }
      if (errno == EEXIST) continue;
      // No links here (FAT, exFAT): the name itself moves aside.
      if (renameat(dir_fd_, base_.c_str(), dir_fd_, backup.c_str()) != 0) {
        throw FileError(FileError::Action::kWrite, name_, Reason(errno));
      }
      backup_name_ = std::move(backup);
      moved_aside_ = true;
      return;
    }
    throw FileError(FileError::Action::kWrite, name_, Reason(EEXIST));
  }

  // Puts the new file at the output's name. Throws with the name as it was
  // (or, with the older file moved aside, free for it to come back).
  void MoveIn() {
    if (rename_refused_) throw FileError(FileError::Action::kWrite, name_, Reason(EIO));
    if (temp_name_.empty()) {
      LinkIn();
      return;
    }
    const char* temp = temp_name_.c_str();
    const char* base = base_.c_str();
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // The older file, kept aside by its link already, is kept under the
    // new file's temporary name too, in the same step.
    unsigned flags = replacing_ != 0 && !moved_aside_ ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    int error = Rename2(dir_fd_, temp, base, flags);
    if (error == 0) {
      undo_ = flags == RENAME_EXCHANGE ? Undo::kExchange : replacing_ == 0 ? Undo::kRenameBack : Undo::kBackup;
      return;
    }
    if (error != EINVAL && error != ENOSYS) throw FileError(FileError::Action::kWrite, name_, Reason(error));
#endif
    if (renameat(dir_fd_, temp, dir_fd_, base) != 0) throw FileError(FileError::Action::kWrite, name_, Reason(errno));
    undo_ = replacing_ == 0 ? Undo::kRenameBack : Undo::kBackup;
  }

  // Gives the unnamed new file the output's name, which nothing holds.
  void LinkIn() {
    if (Link(AT_FDCWD, FdPath().c_str(), dir_fd_, base_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      throw FileError(FileError::Action::kWrite, name_, Reason(errno));
    }
    try {
      CloseFile();
    } catch (...) {
      Remove(base_);
      throw;
    }
    undo_ = Undo::kUnlink;
  }

  // Undoes MoveIn: the older output (or none) back at its name.
  void MoveBack() {
    const char* temp = temp_name_.c_str();
    const char* base = base_.c_str();
    switch (undo_) {
      case Undo::kExchange:
#if defined(__linux__) && defined(RENAME_EXCHANGE)
        Rename2(dir_fd_, temp, base, RENAME_EXCHANGE);
#endif
        break;
      case Undo::kRenameBack:
        renameat(dir_fd_, base, dir_fd_, temp);
        break;
      case Undo::kBackup:
        // Over the new file, which goes with it.
        if (renameat(dir_fd_, backup_name_.c_str(), dir_fd_, base) == 0) {
          backup_name_.clear();
          moved_aside_ = false;
        }
        break;
      case Undo::kUnlink:
        Remove(base_);
        break;
      case Undo::kNone:
        break;
    }
    undo_ = Undo::kNone;
  }

  // The group failed: an older file moved aside takes its name back, and
  // the new file and any second name go.
  void Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!backup_name_.empty()) {
      if (moved_aside_) {
        renameat(dir_fd_, backup_name_.c_str(), dir_fd_, base_.c_str());
      } else {
        Remove(backup_name_);
      }
    }
    if (!temp_name_.empty()) Remove(temp_name_);
    temp_name_.clear();
    backup_name_.clear();
    ForgetPending(slot_);
  }

  // The group is in place: what was kept aside goes, and the file is
  // committed.
  void Finish() {
    if (undo_ == Undo::kExchange) Remove(temp_name_);
    if (!backup_name_.empty()) Remove(backup_name_);
    committed_ = true;
    holding_ = true;
    ForgetPending(slot_);
  }

  // The names moved into the folder reach the disk too. Best effort: the
  // files are in place already, and a folder that cannot be opened for
  // reading (write and search permission only) cannot be flushed.
  // `synced` holds the folders flushed already, and takes this one.
  void SyncFolder(std::vector<std::pair<dev_t, ino_t>>& synced) {
    struct stat folder;
    if (fstat(dir_fd_, &folder) == 0) {
      std::pair<dev_t, ino_t> id(folder.st_dev, folder.st_ino);
      if (std::find(synced.begin(), synced.end(), id) != synced.end()) return;
      synced.push_back(id);
    }
    int fd = openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncToDisk(fd);
    close(fd);
  }

  // Removes `name` from the output's folder; one that stays is told.
  void Remove(const std::string& name) {
    if (unlinkat(dir_fd_, name.c_str(), 0) == 0 || errno == ENOENT) return;
    size_t slash = name_.rfind('/');
    leftovers_->push_back((slash == std::string::npos ? std::string() : name_.substr(0, slash + 1)) + name);
  }

  void CloseFile() {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw FileError(FileError::Action::kWrite, name_, Reason(errno));
  }

  // The replaced file's permission bits (and owner, for root; its group,
  // where the user may give it), or a new file's usual mode. Best effort: a
  // file system without them keeps its own.
  void KeepPermissions(const struct stat* old) {
    if (old == nullptr) {
      fchmod(fd_, 0666 & ~CurrentUmask());
      return;
    }
    bool same_owner = old->st_uid == geteuid();
    if (geteuid() == 0) {
      same_owner = fchown(fd_, old->st_uid, old->st_gid) == 0;
    } else if (old->st_gid != getegid()) {
      if (fchown(fd_, static_cast<uid_t>(-1), old->st_gid) != 0) {
        // Not a group of this user: the file keeps the user's own.
      }
    }
    // Set-user-ID and set-group-ID only go along with the owner.
    fchmod(fd_, old->st_mode & (same_owner ? 07777 : 01777));
  }

  // Gives the unnamed file a temporary name beside the output.
  void LinkUnnamed() {
    std::string path = FdPath();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp_name = NewTempName();
      RegisterPending(slot_, dir_fd_, temp_name);
      if (Link(AT_FDCWD, path.c_str(), dir_fd_, temp_name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_name_ = std::move(temp_name);
        return;
      }
      int error = errno;
      ForgetPending(slot_);
      if (error != EEXIST) throw FileError(FileError::Action::kWrite, name_, Reason(error));
    }
    throw FileError(FileError::Action::kWrite, name_, Reason(EEXIST));
  }

  // The flush before the commit waits for every byte to reach the disk;
  // started as the bytes come, most of that wait is spent while the pass
  // still runs (the speed pass over a 186 MB level, replacing its older
  // output: 0.165 s to 0.155 s of wall time). A hint only: the flush at
  // the commit is what holds.
  void StartWriteback() {
#ifdef SYNC_FILE_RANGE_WRITE
    if (written_ - written_back_ < kWritebackStep) return;
    sync_file_range(fd_, static_cast<off_t>(written_back_), static_cast<off_t>(written_ - written_back_),
                    SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
#endif
  }

  // The unnamed file as /proc shows it, to link it by.
  std::string FdPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

  // How MoveIn is undone.
  enum class Undo { kNone, kExchange, kRenameBack, kBackup, kUnlink };

  int slot_;
  int dir_fd_;
  int fd_;
  std::string temp_name_;
  std::string base_;  // the output's name in dir_fd_
  std::string name_;
  struct stat old_;
  mode_t replacing_ = 0;  // what MoveIn replaces: 0, S_IFREG or S_IFLNK
  bool rename_refused_ = false;
  Undo undo_ = Undo::kNone;
  std::string backup_name_;  // a second name of the older output
  bool moved_aside_ = false;  // ... its only one: its own moved aside
  Leftovers leftovers_;
  bool committed_ = false;
  bool holding_ = false;  // one of the commit's holds on the signals
  static constexpr size_t kWritebackStep = size_t{8} << 20;
  size_t written_ = 0;       // bytes written so far
  size_t written_back_ = 0;  // ... of which the disk was asked to take
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CannotOpen(name, errno);
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      close(fd);
      throw CannotOpen(name, EISDIR);
    }
    return std::make_unique<FdSource>(fd, name);
  }

  bool IsSameFile(const std::string& a, const std::string& b) override {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }

  bool IsSamePlace(const std::string& a, const std::string& b) override {
    std::optional<Place> first = PlaceOf(a), second = PlaceOf(b);
    // A folder that cannot be reached takes no file: the names are
    // compared as written.
    if (!first || !second) return a == b;
    return first->device == second->device && first->inode == second->inode && first->base == second->base;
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
    // Every name below is taken relative to the output's directory, so the
    // temporary name's length never matters beside the output's path.
    std::string dir, base;
    SplitName(name, &dir, &base);
    if (base.empty()) {
      struct stat info;
      throw FileError(FileError::Action::kWrite, name, Reason(stat(name.c_str(), &info) != 0 ? errno : EISDIR));
    }
    int dir_fd = OpenFolder(dir);
    if (dir_fd < 0) throw FileError(FileError::Action::kWrite, name, Reason(errno));
    struct stat existing;
    try {
      CheckReplaceable(dir_fd, base, name, CheckOutputPlace(dir_fd, base, name, &existing), existing);
    } catch (...) {
      close(dir_fd);
      throw;
    }
    // Hold the signals until the handler knows the name, so none can fall
    // between creating the file and registering it.
    sigset_t previous;
    HoldSignals(&previous);
    g_cleanup.committed = 0;
    g_cleanup.end_requested = 0;
    int fd = -1;
    std::string temp_name;
    int slot = TakeSlot();
#ifdef O_TMPFILE
    // Linking an unnamed file takes /proc (or a privilege); a file system
    // without hard links has no unnamed files either.
    if (!g_seam.named_temp_only && !g_seam.hard_links_refused && access("/proc/self/fd", X_OK) == 0) {
      fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    }
#endif
    int error = 0;
    // A temporary name in a folder that allows no removal would stay for
    // good: nothing is made there.
    bool refused = fd < 0 && RefusesChange(dir_fd, ".");
    for (int attempt = 0; fd < 0 && !refused && attempt < 100; ++attempt) {
      temp_name = NewTempName();
      RegisterPending(slot, dir_fd, temp_name);
      // Private until the commit gives it its mode.
      fd = openat(dir_fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        error = errno;
        ForgetPending(slot);
        if (error != EEXIST) break;
      }
    }
    if (fd < 0) GiveBackSlot(slot);
    ReleaseSignals(previous);
    if (fd < 0) {
      close(dir_fd);
      if (refused) throw NoChangeAllowed(name);
      throw FileError(FileError::Action::kWrite, name, Reason(error));
    }
    return std::make_unique<PosixPendingFile>(slot, dir_fd, fd, std::move(temp_name), std::move(base), name,
                                              leftovers_);
  }

  std::vector<std::string> TakeLeftovers() override { return std::exchange(*leftovers_, {}); }

 private:
  // Where a file written at a name lands: a name in a folder, the folder
  // as the system reaches it.
  struct Place {
    dev_t device;
    ino_t inode;
    std::string base;
  };

  static std::optional<Place> PlaceOf(const std::string& name) {
    std::string dir, base;
    SplitName(name, &dir, &base);
    int dir_fd = OpenFolder(dir);
    if (dir_fd < 0) return std::nullopt;
    struct stat folder;
    bool known = fstat(dir_fd, &folder) == 0;
    close(dir_fd);
    if (!known) return std::nullopt;
    return Place{folder.st_dev, folder.st_ino, std::move(base)};
  }

  Leftovers leftovers_ = std::make_shared<std::vector<std::string>>();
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
  action.sa_handler = OnEndingSignal;
  // Nothing interrupts the cleanup; and once the output is in place the
  // handler returns, and what it interrupted goes on.
  action.sa_mask = EndingSignals();
  action.sa_flags = SA_RESTART;
  auto install = [&action](int sig) {
    struct sigaction current;
    // A signal ignored from the start (nohup) stays ignored; one handled
    // already (a sanitizer's fault handler) stays so.
    if (sigaction(sig, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    sigaction(sig, &action, nullptr);
  };
  sigset_t ending = EndingSignals();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&ending, sig) == 1) install(sig);
  }
  for (int sig : kFaultSignals) install(sig);
}

OutputFileSeam& OutputFileSeamForTests() { return g_seam; }

}  // namespace tiletune
