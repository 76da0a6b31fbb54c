// Questions and answers. Answers come one per line from standard input, so a
// script can pipe them in; a person who mistypes a number is asked again.
#ifndef TILETUNE_APP_DIALOGUE_H_
#define TILETUNE_APP_DIALOGUE_H_

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace tiletune {

// Parses a whole answer token: an optional sign and decimal digits within
// the 32-bit signed range.
std::optional<int32_t> ParseNumber(std::string_view token);

class Dialogue {
 public:
  Dialogue(Console& console, std::istream& answers) : console_(console), answers_(answers) {}

  // Asks for a file name: one whole line, without a trailing CR and without
  // the double quotes a path dragged into a console window arrives in.
  // Throws RunError when the answers have run out.
  std::string AskFileName(std::string_view prompt);

  // Asks until the next whitespace-separated token is a number; the rest of
  // its line stays for the next question. Throws RunError when the answers
  // have run out.
  int32_t AskNumber(std::string_view prompt);

  // Shows one of the tool's own messages.
  void Tell(std::string_view message) { console_.WriteMessage(message); }

 private:
  Console& console_;
  std::istream& answers_;
};

}  // namespace tiletune

#endif  // TILETUNE_APP_DIALOGUE_H_
