// Files held in memory: a platform of its own, with no disk beneath it.
// The page runs the tool against one, its level lent from the page's
// memory and its output handed over as a download; the tests run whole
// runs of the tool in one, and make it act as a pipe, a read-only folder
// or a full disk would.
//
// A pending file keeps its own bytes until it is committed, and only then
// becomes a file (or the download): a run that fails takes them with it,
// so nothing half-written ever takes a file's place.
#ifndef TILETUNE_PLATFORM_MEMORY_FILE_SYSTEM_H_
#define TILETUNE_PLATFORM_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "io/byte_stream.h"
#include "platform/file_system.h"

namespace tiletune {

// Reads bytes held in memory, which must outlive it.
class MemorySource : public ByteSource {
 public:
  struct Options {
    // Read once, as a pipe is, with no way back to the start.
    bool piped = false;
    // Shows its end before it is read, as a file on disk does.
    bool shows_end = false;
    // Gives at most this many bytes a read (at least 1), as a pipe may.
    size_t most_a_read = SIZE_MAX;
    // Told the bytes read so far, each time `progress_step` more have been.
    std::function<void(uint64_t)> progress;
    uint64_t progress_step = uint64_t{4} << 20;
  };

  explicit MemorySource(std::string_view bytes) : MemorySource(bytes, Options()) {}
  MemorySource(std::string_view bytes, Options options) : bytes_(bytes), options_(std::move(options)) {}

  size_t Read(char* buffer, size_t size) override;
  bool Rewind() override;
  std::optional<size_t> ReadTail(char* buffer, size_t size) override;

 private:
  std::string_view bytes_;
  Options options_;
  size_t pos_ = 0;
  size_t told_ = 0;
};

class MemoryFileSystem : public FileSystem {
 public:
  // Where the outputs go instead of `files`, when they leave the file
  // system as they are committed (the page's downloads). Such an output is
  // never one of the files read.
  class Outputs {
   public:
    // A pending file's bytes, its own until it is committed.
    class Bytes {
     public:
      virtual ~Bytes() = default;
      virtual void Append(const char* data, size_t size) = 0;
    };
    virtual ~Outputs() = default;
    virtual std::unique_ptr<Bytes> Start(const std::string& name) = 0;
    virtual void Commit(const std::string& name, std::unique_ptr<Bytes> bytes) = 0;
  };

  // `folder` is shown in front of a name as where the file lies.
  explicit MemoryFileSystem(std::string folder = "/memory/") : folder_(std::move(folder)) {}

  // The files, by name; committed outputs land here unless `outputs` is set.
  std::map<std::string, std::string> files;
  // Files read as a pipe is: once, with no way back to their start.
  std::set<std::string> piped;
  // Names that cannot be created, as in a read-only folder.
  std::set<std::string> read_only;
  // Names taken by folders.
  std::set<std::string> directories;
  // Fails every write past this many bytes of one output, when set, as a
  // full disk does.
  std::optional<size_t> room;
  // Files show their end too, as files on disk do, so that a level cut
  // short is seen before any question.
  bool on_disk = false;
  // Told how far each file is read (see MemorySource::Options).
  std::function<void(uint64_t)> progress;
  // When set, where committed outputs go.
  Outputs* outputs = nullptr;

  // Reads `bytes`, which must outlive the file system, as the file `name`:
  // a large level is not copied to be read.
  void Lend(const std::string& name, std::string_view bytes) { lent_[name] = bytes; }

  // Pending files alive right now.
  int pending_count() const { return pending_count_; }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override;
  bool IsSameFile(const std::string& a, const std::string& b) override;
  // No links here: "a/../b" is "b".
  bool IsSamePlace(const std::string& a, const std::string& b) override;
  bool IsDirectory(const std::string& name) override { return directories.count(name) > 0; }
  std::unique_ptr<PendingFile> CreatePending(const std::string& name) override;
  std::string FullPath(const std::string& name) override { return folder_ + name; }

 private:
  class Pending;

  std::string folder_;
  std::map<std::string, std::string_view> lent_;
  int pending_count_ = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_MEMORY_FILE_SYSTEM_H_
