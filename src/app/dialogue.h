// Questions and answers. Answers come one per line from standard input, so a
// script can pipe them in; a person who mistypes is asked the same question
// again. The dialogue also keeps the screen tidy: a message never starts on
// the line of an unanswered prompt, and standard output ends with a line
// feed.
#ifndef TILETUNE_APP_DIALOGUE_H_
#define TILETUNE_APP_DIALOGUE_H_

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "platform/console.h"

namespace tiletune {

class Dialogue {
 public:
  // The longest answer taken: 8 KiB, far beyond any file name or number
  // (a path holds at most 4 KiB on Linux). One longer is refused without
  // being read through, so a runaway script costs neither time nor memory.
  static constexpr size_t kLongestAnswer = 8192;

  // Every text of the dialogue, and of the run it serves, in the language
  // of `messages`.
  Dialogue(Console& console, std::istream& answers, Messages messages = Messages())
      : console_(console), answers_(answers), messages_(messages), interactive_(console.IsInteractive()) {}

  bool interactive() const { return interactive_; }
  // The answers ran out before a question (at a terminal: Ctrl+D, Ctrl+Z).
  bool answers_ended() const { return answers_ended_; }
  const Messages& messages() const { return messages_; }

  // Asks for a file name: one whole line, cleaned as CleanFileName does.
  // Throws RunError when the answers have run out.
  std::string AskFileName(std::string_view prompt);

  // Asks until the next whitespace-separated token is a number that
  // `refuse` (when given) does not refuse; the rest of its line stays for
  // the next question. A token that is not a number drops the rest of its
  // line. Throws RunError when the answers have run out.
  int32_t AskNumber(std::string_view prompt,
                    const std::function<std::string(int32_t)>& refuse = nullptr);
  // The same for a BPM, refused by the BPM rules and by `refuse`.
  double AskBpm(std::string_view prompt, const std::function<std::string(double)>& refuse = nullptr);
  // The last answer read, as given.
  const std::string& last_answer() const { return last_answer_; }

  // Shows one of the tool's own messages.
  void Tell(std::string_view message);
  // Shows text on standard output, as the closing message.
  void Show(std::string_view text);
  // Ends standard output with a line feed if its last line is open.
  void EndOutput();

 private:
  // Shows `prompt` and reads the next token (never empty); empty lines in
  // a terminal show the prompt again.
  std::string AskToken(std::string_view prompt);
  void DropRestOfLine();
  // Refuses an answer longer than kLongestAnswer: ends the run from a
  // script; at a terminal, drops the rest of its line and asks again.
  void RefuseTooLong(std::string_view prompt, std::string_view answer);
  // Throws RunError: there is no answer to read.
  [[noreturn]] void AnswersEnded();
  // Drops a byte-order mark at the very start of the answers.
  void DropByteOrderMark();
  // Asks until a token parses and is not refused.
  template <typename Number>
  Number AskParsed(std::string_view prompt, std::optional<Number> (*parse)(std::string_view),
                   const std::function<std::string(Number)>& refuse);
  // A line feed the person typed ends the prompt's line on the screen.
  void AnswerLineEnded() {
    if (interactive_) line_open_ = false;
  }

  Console& console_;
  std::istream& answers_;
  const Messages messages_;
  bool interactive_;
  bool line_open_ = false;         // standard output's last line has no line feed yet
  bool token_ended_line_ = false;  // the last token was the last on its line
  bool start_checked_ = false;     // a byte-order mark has been looked for
  bool answers_ended_ = false;
  std::string last_answer_;
};

}  // namespace tiletune

#endif  // TILETUNE_APP_DIALOGUE_H_
