// Files as the tool sees them. The output is written beside its final name
// and only moved there once the whole run has succeeded, so a failed or
// interrupted run never leaves a half-written level or harms an older one.
#ifndef TILETUNE_PLATFORM_FILE_SYSTEM_H_
#define TILETUNE_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <string>

#include "base/run_error.h"
#include "io/byte_stream.h"

namespace tiletune {

// An output file under construction.
class PendingFile : public ByteSink {
 public:
  // Moves the finished file over its final name. Throws RunError.
  virtual void Commit() = 0;
  // Destroying an uncommitted file removes it and leaves the final name as
  // it was.
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Throws RunError naming the file and the reason.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& name) = 0;
  // True when both names lead to one existing file.
  virtual bool IsSameFile(const std::string& a, const std::string& b) = 0;
  // True when `name` is an existing directory.
  virtual bool IsDirectory(const std::string& name) = 0;
  // Starts the output file `name` (a path, or a name in the current
  // directory), written beside it until committed. Throws RunError.
  virtual std::unique_ptr<PendingFile> CreatePending(const std::string& name) = 0;
  // The full path of the existing file `name`, for telling where it is.
  virtual std::string FullPath(const std::string& name) = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_FILE_SYSTEM_H_
