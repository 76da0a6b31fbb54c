#include "app/dialogue.h"

#include <type_traits>

#include "app/answers.h"
#include "base/run_error.h"

namespace tiletune {

namespace {

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr int kEnd = std::char_traits<char>::eof();

}  // namespace

void Dialogue::Show(std::string_view text) {
  if (text.empty()) return;
  console_.WritePrompt(text);
  line_open_ = text.back() != '\n';
}

void Dialogue::Tell(std::string_view message) {
  // In a terminal the message would otherwise continue the prompt's line.
  if (interactive_ && line_open_) Show("\n");
  console_.WriteMessage(message);
}

void Dialogue::EndOutput() {
  if (line_open_) Show("\n");
}

void Dialogue::DropByteOrderMark() {
  if (start_checked_) return;
  start_checked_ = true;
  // Notepad and some shells put a byte-order mark before the first answer;
  // it is no part of it. Only the whole mark is dropped.
  constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  std::streambuf* buffer = answers_.rdbuf();
  if (buffer == nullptr) return;
  std::string seen;
  for (unsigned char byte : kMark) {
    int c = buffer->sgetc();
    if (c == kEnd || static_cast<unsigned char>(c) != byte) break;
    seen.push_back(static_cast<char>(buffer->sbumpc()));
  }
  if (seen.size() == sizeof kMark) return;
  // Not a mark after all: give back what was taken.
  for (size_t i = seen.size(); i > 0; --i) buffer->sputbackc(seen[i - 1]);
}

std::string Dialogue::AskFileName(std::string_view prompt) {
  Show(prompt);
  DropByteOrderMark();
  std::string line;
  if (!std::getline(answers_, line) && line.empty()) AnswersEnded();
  AnswerLineEnded();
  return CleanFileName(line);
}

std::string Dialogue::AskToken(std::string_view prompt) {
  Show(prompt);
  DropByteOrderMark();
  int c = answers_.get();
  for (;; c = answers_.get()) {
    if (c == kEnd) AnswersEnded();
    if (c == '\n') {
      AnswerLineEnded();
      // An empty answer in a terminal: show that the question still waits.
      if (interactive_) Show(prompt);
      continue;
    }
    if (!IsSpace(c)) break;
  }
  std::string token(1, static_cast<char>(c));
  // Stop in front of the white space after the token: like a decimal read,
  // leave the rest of the line to the next question.
  while ((c = answers_.peek()) != kEnd && !IsSpace(c)) token.push_back(static_cast<char>(answers_.get()));
  // Blanks up to the line end belong to this answer, so that the next
  // question starts on a new line of answers.
  while ((c = answers_.peek()) == ' ' || c == '\t' || c == '\r') answers_.get();
  token_ended_line_ = c == '\n';
  if (token_ended_line_) {
    answers_.get();
    AnswerLineEnded();
  }
  answers_.clear();
  return token;
}

void Dialogue::AnswersEnded() {
  answers_ended_ = true;
  throw RunError(std::string(messages_[Text::kAnswersEnded]));
}

void Dialogue::DropRestOfLine() {
  int c;
  while ((c = answers_.get()) != kEnd && c != '\n') {
  }
  if (c == '\n') AnswerLineEnded();
  answers_.clear();
}

template <typename Number>
Number Dialogue::AskParsed(std::string_view prompt, std::optional<Number> (*parse)(std::string_view),
                           const std::function<std::string(Number)>& refuse) {
  for (;;) {
    std::string token = AskToken(prompt);
    std::optional<Number> number = parse(token);
    std::string refusal;
    if (!number) {
      refusal = RefuseUnparsed(messages_, std::is_same_v<Number, int32_t>, token);
    } else if (refuse) {
      refusal = refuse(*number);
    }
    if (refusal.empty()) return *number;
    // Without a terminal no one can correct the answer, and every answer
    // after it would go to the wrong question; the script's author learns
    // which answer it was.
    if (!interactive_) throw RunError(messages_.RefusedAnswer(refusal, prompt, token));
    // Whatever else the line holds was typed with the mistake; a refused
    // number uses up only itself. Dropped first, so the line the person
    // ended with Enter counts as ended before the message is shown.
    if (!number && !token_ended_line_) DropRestOfLine();
    Tell(refusal);
  }
}

int32_t Dialogue::AskNumber(std::string_view prompt, const std::function<std::string(int32_t)>& refuse) {
  return AskParsed<int32_t>(prompt, ParseNumber, refuse);
}

double Dialogue::AskBpm(std::string_view prompt) {
  return AskParsed<double>(prompt, ParseBpm, [this](double bpm) { return RefuseBpm(messages_, bpm); });
}

}  // namespace tiletune
