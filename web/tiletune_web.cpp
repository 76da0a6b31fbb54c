// The page's entry into the core, as main.cpp is the console's: the page
// hands over a level's bytes and the answers it collected, and gets back
// what a run of the console tool would have shown and written. The console
// and the files live in memory; the run itself is RunTool, the very run of
// the command-line tool.
//
// Exported to JavaScript (embind) as the class Level:
//   new Level(name, bytes)            bytes: a Uint8Array of the level file
//   level.facts()                     {tiles, midspins, lastCircleFloor, warnings, error}
//   level.checkAnswer(question, text) the tool's message refusing the answer, or ""
//   level.run(answers)                {status, out, err, outputName, output}
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "app/answers.h"
#include "app/messages.h"
#include "app/tool_run.h"
#include "base/run_error.h"
#include "io/byte_stream.h"
#include "io/line_writer.h"
#include "level/level_copy.h"
#include "level/level_error.h"
#include "level/level_pass.h"
#include "passes/speed/tile_path.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace tiletune {

namespace {

using emscripten::val;

// Reads the level's bytes from memory, a large piece at a time.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
  size_t Read(char* buffer, size_t size) override {
    size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// Standard output and standard error, kept as text.
class MemoryConsole : public Console {
 public:
  void WritePrompt(std::string_view text) override { out.append(text); }
  void WriteMessage(std::string_view text) override {
    err.append(text);
    err.push_back('\n');
  }
  // A page has no one at a console to press a key.
  bool IsInteractive() override { return false; }
  void WaitForKey() override {}

  std::string out;
  std::string err;
};

// The level the page was given, and the one output a run may write. The
// output becomes a download: it can never be the level's own file.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem(const std::string& level_name, const std::string& level)
      : level_name_(level_name), level_(level) {}

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name) override {
    if (name != level_name_) throw FileError(FileError::Action::kOpen, name, "No such file or directory");
    return std::make_unique<MemorySource>(level_);
  }
  bool IsSameFile(const std::string&, const std::string&) override { return false; }
  bool IsDirectory(const std::string&) override { return false; }
  std::unique_ptr<PendingFile> CreatePending(const std::string& name) override;
  // The output has no place but the download under its own name.
  std::string FullPath(const std::string& name) override { return name; }

  std::string output_name;
  std::string output;
  bool has_output = false;

 private:
  const std::string& level_name_;
  const std::string& level_;
};

class MemoryPendingFile : public PendingFile {
 public:
  MemoryPendingFile(MemoryFileSystem& files, std::string name)
      : files_(files), name_(std::move(name)) {}
  void Write(const char* data, size_t size) override { text_.append(data, size); }
  void Commit() override {
    files_.output_name = name_;
    files_.output = std::move(text_);
    files_.has_output = true;
  }

 private:
  MemoryFileSystem& files_;
  std::string name_;
  std::string text_;
};

std::unique_ptr<PendingFile> MemoryFileSystem::CreatePending(const std::string& name) {
  return std::make_unique<MemoryPendingFile>(*this, name);
}

class NullSink : public ByteSink {
 public:
  void Write(const char*, size_t) override {}
};

// Reads the level as the passes do and keeps only its path.
class PathReader final : public LevelPass {
 public:
  void OnLetterTiles(std::string_view letters) override { path.AddLetters(letters); }
  void OnAngleTiles(std::span<const double> headings) override { path.AddHeadings(headings); }
  std::optional<int32_t> OnActionMember(const ActionMember&) override { return std::nullopt; }
  void OnActionsEnd(EventLineSink&) override {}
  TilePath path;
};

val Bytes(const std::string& bytes) {
  // A copy the page owns: the view into the module's memory dies with it.
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data())));
}

}  // namespace

class WebLevel {
 public:
  WebLevel(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {
    MemorySource source(bytes_);
    NullSink sink;
    LineWriter writer(sink);
    PathReader reader;
    try {
      LevelCopy copy(reader, writer);
      warnings_ = messages::LevelRefusal(copy.Run(source));
    } catch (const LevelError& error) {
      error_ = messages::LevelProblem(error);
    }
    path_ = std::move(reader.path);
  }

  val Facts() const {
    size_t midspins = 0;
    for (size_t k = 0; k < path_.size(); ++k) midspins += path_.tile(k) == '!';
    val facts = val::object();
    facts.set("tiles", static_cast<double>(path_.size()));
    facts.set("midspins", static_cast<double>(midspins));
    facts.set("lastCircleFloor", path_.LastCircleFloor());
    facts.set("warnings", warnings_);
    facts.set("error", error_);
    return facts;
  }

  // The tool's refusal of one answer, or "" when it takes it. `question`
  // is "count", "start", "end" or "bpm".
  std::string CheckAnswer(const std::string& question, const std::string& text) const {
    int32_t last = path_.LastCircleFloor();
    if (question == "bpm") {
      auto bpm = ParseBpm(text);
      return bpm ? RefuseBpm(*bpm) : messages::kNotANumber;
    }
    auto number = ParseNumber(text);
    if (!number) return messages::kNotANumber;
    if (question == "start") return RefuseStartTile(*number, last);
    if (question == "end") return RefuseEndTile(*number, last);
    return RefuseCircleCount(*number, last);
  }

  val Run(const std::string& answers) const {
    MemoryConsole console;
    MemoryFileSystem files(name_, bytes_);
    std::istringstream answer_stream(answers);
    RunOptions options;
    options.level_name = name_;
    int status = RunTool(console, answer_stream, files, options);
    val result = val::object();
    result.set("status", status);
    result.set("out", console.out);
    result.set("err", console.err);
    result.set("outputName", files.output_name);
    result.set("output", files.has_output ? Bytes(files.output) : val::null());
    return result;
  }

 private:
  std::string name_;
  std::string bytes_;
  TilePath path_;
  std::string warnings_;  // what the copy did not find, in the tool's words
  std::string error_;     // why the path cannot be read, in the tool's words
};

EMSCRIPTEN_BINDINGS(tiletune) {
  emscripten::class_<WebLevel>("Level")
      .constructor<std::string, std::string>()
      .function("facts", &WebLevel::Facts)
      .function("checkAnswer", &WebLevel::CheckAnswer)
      .function("run", &WebLevel::Run);
}

}  // namespace tiletune
