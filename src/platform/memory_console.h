// A console held in memory: what the tool prompts and tells is kept as
// text. The page runs the tool against one, and so do the tests, which can
// also play a person at a terminal.
#ifndef TILETUNE_PLATFORM_MEMORY_CONSOLE_H_
#define TILETUNE_PLATFORM_MEMORY_CONSOLE_H_

#include <string>
#include <string_view>

#include "platform/console.h"

namespace tiletune {

class MemoryConsole : public Console {
 public:
  void WritePrompt(std::string_view text) override {
    out.append(text);
    both.append(text);
  }
  void WriteMessage(std::string_view text) override {
    err.append(text);
    err.push_back('\n');
    both.append(text).push_back('\n');
  }
  bool IsInteractive() override { return interactive; }
  void WaitForKey() override { ++keys_waited; }

  // Standard output and standard error.
  std::string out;
  std::string err;
  std::string both;  // prompts and messages in the order they came
  // Whether it plays a terminal, where a person answers and presses keys.
  bool interactive = false;
  int keys_waited = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_MEMORY_CONSOLE_H_
