// File attributes as chattr sets them (append-only, immutable), for tests
// of folders and files that refuse changes. Setting one takes root on a
// file system that has them; a test skips where it cannot.
#ifndef TILETUNE_TESTS_FILE_ATTRIBUTES_H_
#define TILETUNE_TESTS_FILE_ATTRIBUTES_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace tiletune::testing {

// Turns `flag` (FS_APPEND_FL, FS_IMMUTABLE_FL) on or off for `path`;
// false where it cannot.
inline bool SetFileAttribute(const std::string& path, int flag, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | flag : flags & ~flag;
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

// An attribute set for the life of the object, so a failed test leaves a
// folder that can be removed.
class FileAttribute {
 public:
  FileAttribute(std::string path, int flag) : path_(std::move(path)), flag_(flag) {
    set_ = SetFileAttribute(path_, flag_, true);
  }
  ~FileAttribute() {
    if (set_) SetFileAttribute(path_, flag_, false);
  }
  FileAttribute(const FileAttribute&) = delete;
  FileAttribute& operator=(const FileAttribute&) = delete;
  bool set() const { return set_; }

 private:
  std::string path_;
  int flag_;
  bool set_;
};

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_FILE_ATTRIBUTES_H_
