// The console as the tool sees it. Texts are UTF-8 here; each platform shows
// them in whatever encoding its console needs.
#ifndef TILETUNE_PLATFORM_CONSOLE_H_
#define TILETUNE_PLATFORM_CONSOLE_H_

#include <string_view>

namespace tiletune {

class Console {
 public:
  virtual ~Console() = default;
  // Standard output (prompts and the closing message), on the screen before
  // the next answer is read.
  virtual void WritePrompt(std::string_view text) = 0;
  // Standard error: one of the tool's own messages, as a line of its own.
  virtual void WriteMessage(std::string_view text) = 0;
  // True when a person sits at the console (standard input is a terminal).
  virtual bool IsInteractive() = 0;
  // Waits for one key press, read from the console itself without echo.
  virtual void WaitForKey() = 0;
};

}  // namespace tiletune

#endif  // TILETUNE_PLATFORM_CONSOLE_H_
