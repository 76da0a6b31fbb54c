// Level texts for tests: a small level in the usual layout, and the edits
// that turn it into what a pass is expected to write.
#ifndef TILETUNE_TESTS_LEVEL_TEXT_H_
#define TILETUNE_TESTS_LEVEL_TEXT_H_

#include <string>
#include <vector>

namespace tiletune::testing {

// `text` with every LF turned into CR LF.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// A small level in the usual layout: the path, a settings block, then the
// actions section with `actions` (one event per line) and the file's end.
inline std::string MakeLevel(const std::string& path, const std::vector<std::string>& actions) {
  std::string level = "{\n\t\"pathData\": \"" + path + "\", \n\t\"settings\":\n\t{\n"
                      "\t\t\"version\": 5 , \n\t\t\"bpm\": 100 \n\t},\n\t\"actions\":\n\t[\n";
  for (const auto& action : actions) level += action + "\n";
  return level + "\t]\n}\n";
}

// Splices `inserted` lines in front of the first closing line of `level`.
inline std::string InsertBeforeClosing(const std::string& level, const std::vector<std::string>& inserted) {
  size_t at = level.find("\n\t]\n") + 1;
  std::string lines;
  for (const auto& line : inserted) lines += line + "\n";
  return level.substr(0, at) + lines + level.substr(at);
}

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_LEVEL_TEXT_H_
