#include "app/dialogue.h"

#include <limits>

#include "app/messages.h"
#include "base/run_error.h"

namespace tiletune {

namespace {

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<int32_t> ParseNumber(std::string_view token) {
  size_t pos = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    pos = 1;
  }
  if (pos == token.size()) return std::nullopt;
  int64_t value = 0;
  for (; pos < token.size(); ++pos) {
    char c = token[pos];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string Dialogue::AskFileName(std::string_view prompt) {
  console_.WritePrompt(prompt);
  std::string name;
  if (!std::getline(answers_, name) && name.empty()) throw RunError(messages::kAnswersEnded);
  if (!name.empty() && name.back() == '\r') name.pop_back();
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

int32_t Dialogue::AskNumber(std::string_view prompt) {
  for (;;) {
    console_.WritePrompt(prompt);
    int c = answers_.get();
    while (c != std::char_traits<char>::eof() && IsSpace(c)) c = answers_.get();
    if (c == std::char_traits<char>::eof()) throw RunError(messages::kAnswersEnded);
    std::string token(1, static_cast<char>(c));
    // Stop in front of the white space after the token: like a decimal read,
    // leave the rest of the line to the next question.
    while ((c = answers_.peek()) != std::char_traits<char>::eof() && !IsSpace(c)) {
      token.push_back(static_cast<char>(answers_.get()));
    }
    answers_.clear();
    if (auto number = ParseNumber(token)) return *number;
    console_.WriteMessage(messages::kNotANumber);
    answers_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    answers_.clear();
  }
}

}  // namespace tiletune
