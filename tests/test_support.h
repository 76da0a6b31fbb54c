// The console and file system held in memory, under the tests' names, so a
// whole run of the tool, dialogue included, is a plain function call in a
// test.
#ifndef TILETUNE_TESTS_TEST_SUPPORT_H_
#define TILETUNE_TESTS_TEST_SUPPORT_H_

#include <sstream>
#include <string>
#include <vector>

#include "app/tool_run.h"
#include "io/byte_stream.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory_console.h"
#include "platform/memory_file_system.h"
#include "level_text.h"
#include "string_streams.h"

namespace tiletune::testing {

// The console the page runs the tool against, which can play a terminal.
using FakeConsole = MemoryConsole;

// The platform's own, under the name the tests have always used.
using MemoryFileSystem = tiletune::MemoryFileSystem;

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
