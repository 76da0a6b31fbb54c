// In-memory console and file system, so a whole run of the tool, dialogue
// included, is a plain function call in a test.
#ifndef TILETUNE_TESTS_TEST_SUPPORT_H_
#define TILETUNE_TESTS_TEST_SUPPORT_H_

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/memory_console.h"
#include "platform/file_system.h"
#include "app/tool_run.h"
#include "io/byte_stream.h"
#include "level_text.h"
#include "string_streams.h"

namespace tiletune::testing {

// The console the page runs the tool against, which can play a terminal.
using FakeConsole = MemoryConsole;

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  // Files read as a pipe is: once, with no way back to their start.
  std::set<std::string> piped;
  // Names that cannot be created, to imitate a read-only directory.
  std::map<std::string, bool> read_only;
  // Fails every write after this many bytes of output, when set.
  long fail_write_after = -1;
  // Files that show their end too, as files on disk do, so that a level
  // cut short is seen before any question.
  bool on_disk = false;

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override {
    auto it = files.find(name);
    if (it == files.end()) throw FileError(FileError::Action::kOpen, name, "no such file");
    if (on_disk) return std::make_unique<FileLikeSource>(it->second);
    return std::make_unique<StringSource>(it->second, SIZE_MAX, piped.count(name) == 0);
  }
  bool IsSameFile(const std::string& a, const std::string& b) override {
    return a == b && files.count(a) > 0;
  }
  // No links here: "a/../b" is "b".
  bool IsSamePlace(const std::string& a, const std::string& b) override {
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
  }
  std::unique_ptr<PendingFile> CreatePending(const std::string& name) override;
  bool IsDirectory(const std::string& name) override { return directories.count(name) > 0; }
  std::string FullPath(const std::string& name) override { return "/memory/" + name; }

  std::map<std::string, bool> directories;

  int pending_count = 0;  // pending files alive right now
};

class MemoryPendingFile : public PendingFile {
 public:
  MemoryPendingFile(MemoryFileSystem& fs, std::string name) : fs_(fs), name_(std::move(name)) {
    ++fs_.pending_count;
  }
  ~MemoryPendingFile() override { --fs_.pending_count; }
  void Write(const char* data, size_t size) override {
    if (fs_.fail_write_after >= 0 &&
        text_.size() + size > static_cast<size_t>(fs_.fail_write_after)) {
      throw FileError(FileError::Action::kWrite, name_, "disk full");
    }
    text_.append(data, size);
  }
  void Commit() override { fs_.files[name_] = text_; }

 private:
  MemoryFileSystem& fs_;
  std::string name_;
  std::string text_;
};

inline std::unique_ptr<PendingFile> MemoryFileSystem::CreatePending(const std::string& name) {
  if (read_only.count(name)) throw FileError(FileError::Action::kWrite, name, "read-only");
  if (directories.count(name)) throw FileError(FileError::Action::kNotRegularFile, name, "");
  return std::make_unique<MemoryPendingFile>(*this, name);
}

struct RunResult {
  int status;
  std::string out;     // standard output
  std::string err;     // standard error
  std::string output;  // the output file, empty when none was made
  bool has_output;
  std::string both;    // prompts and messages in the order they came
};

inline constexpr char kLevelName[] = "level.adofai";

// Runs the tool on `level` (stored as level.adofai) with `answers` typed in
// after the file name, at a terminal or from a script.
inline RunResult RunOnLevel(const std::string& level, const std::string& answers, bool interactive = false) {
  MemoryFileSystem fs;
  fs.files[kLevelName] = level;
  FakeConsole console;
  console.interactive = interactive;
  std::istringstream in(std::string(kLevelName) + "\n" + answers);
  int status = RunTool(console, in, fs);
  RunResult result{status, console.out, console.err, "", false, console.both};
  for (const char* name : {"less_midspin_bug.adofai", "get_speed.adofai"}) {
    auto it = fs.files.find(name);
    if (it != fs.files.end()) {
      result.output = it->second;
      result.has_output = true;
    }
  }
  return result;
}

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_TEST_SUPPORT_H_
