// Files as the tool sees them. The output is written beside its final name
// and only moved there once the whole run has succeeded, so a failed or
// interrupted run never leaves a half-written level or harms an older one.
// An existing output that is not a regular file (a device, a FIFO, a socket,
// a directory), or a symbolic link to one, is never replaced; any other
// symbolic link is (its target is left alone); a replaced regular file
// keeps its permissions.
#ifndef TILETUNE_PLATFORM_FILE_SYSTEM_H_
#define TILETUNE_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/byte_stream.h"

namespace tiletune {

// A file that cannot be opened, read or written; the app puts it into
// words. `reason` is the system's own (empty for kNotRegularFile), in the
// system's language; `cause` sorts the common reasons, so the app can say
// them in the run's language instead.
class FileError : public std::runtime_error {
 public:
  // kNotRegularFile: the output's name is taken by something that is not a
  // regular file (a device, a FIFO, a socket, a directory), left untouched.
  enum class Action { kOpen, kRead, kWrite, kNotRegularFile };
  // kNoChangeAllowed: a folder that allows new names but no removal
  // (append-only), or an older file that may not be replaced (immutable).
  // kOwnedByOther: a folder where only a name's owner may remove or
  // replace it (the sticky bit, as on /tmp), and the older file's owner is
  // another user. kReadOnly: an older file with the read-only attribute
  // (Windows), which the system does not replace.
  enum class Cause {
    kOther,
    kNoSuchFile,
    kPermission,
    kIsDirectory,
    kNoChangeAllowed,
    kOwnedByOther,
    kReadOnly
  };
  FileError(Action action, std::string name, std::string reason, Cause cause = Cause::kOther)
      : std::runtime_error("file error"),
        action_(action),
        cause_(cause),
        name_(std::move(name)),
        reason_(std::move(reason)) {}

  Action action() const { return action_; }
  Cause cause() const { return cause_; }
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }

 private:
  Action action_;
  Cause cause_;
  std::string name_;
  std::string reason_;
};

// An output file under construction.
class PendingFile : public ByteSink {
 public:
  // Moves the finished file over its final name, its data on the disk
  // before the move and the move on the disk before Commit returns, so a
  // power cut leaves the older file or the new one whole. Throws
  // FileError, and then the final name is as it was.
  //
  // Where the platform has signals (Ctrl+C, termination), they are held
  // from just before the move until this object is destroyed: tell the
  // success before destroying it. A signal that comes once the file is in
  // place no longer ends the run as a failure (POSIX: the run goes on to its
  // end, exit status 0, a wait for a key cut short; Windows: the process
  // ends with status 0 once the object is destroyed). When the move
  // fails, the held signals are let through before the FileError is thrown,
  // and end the run as they would have.
  virtual void Commit() = 0;
  // Destroying an uncommitted file removes it and leaves the final name as
  // it was.

  // Puts every file of `files` (all made by one FileSystem) in place, or
  // none of them: a level and the files that describe it must not part.
  // Throws FileError, and then every final name is as it was. Signals are
  // held as for Commit, until every file of the group is destroyed.
  static void CommitTogether(std::span<PendingFile* const> files) {
    if (!files.empty()) files.front()->CommitGroup(files);
  }

 protected:
  // Commits `files`, this one among them. The default commits them one by
  // one, for file systems whose commit cannot fail halfway (memory).
  virtual void CommitGroup(std::span<PendingFile* const> files) {
    for (PendingFile* file : files) file->Commit();
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Throws FileError naming the file and the reason.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& name) = 0;
  // True when both names lead to one existing file.
  virtual bool IsSameFile(const std::string& a, const std::string& b) = 0;
  // True when files written at `a` and at `b` would take one name: the
  // names lead to one folder, however they reach it (links and ".."
  // resolved as the system resolves them), and to one name in it. Whether
  // that name exists yet does not matter.
  virtual bool IsSamePlace(const std::string& a, const std::string& b) = 0;
  // True when `name` is an existing directory.
  virtual bool IsDirectory(const std::string& name) = 0;
  // Starts the output file `name` (a path, or a name in the current
  // directory), written beside it until committed. Throws FileError, of
  // kNotRegularFile when `name` exists and is not a regular file, or is a
  // symbolic link to something that exists and is not one. What the commit
  // would refuse at the older file (one that may not be replaced or
  // removed there) is refused here already, before anything is made, and
  // checked again at the commit: a dry run, which starts the output and
  // drops it, refuses what the run would.
  virtual std::unique_ptr<PendingFile> CreatePending(const std::string& name) = 0;
  // The full path of the existing file `name`, for telling where it is.
  virtual std::string FullPath(const std::string& name) = 0;
  // The files this file system made for pending files and could not
  // remove again (where the folder allows no removal, say), for the person
  // to remove; each is handed over once.
  virtual std::vector<std::string> TakeLeftovers() { return {}; }
};

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_FILE_SYSTEM_H_
