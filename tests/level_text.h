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
// The last of them keeps its comma only when the array had a trailing one.
inline std::string InsertBeforeClosing(const std::string& level, const std::vector<std::string>& inserted) {
  size_t at = level.find("\n\t]\n") + 1;
  size_t last = level.find_last_not_of(" \t\r\n", at - 1);
  bool trailing_comma = last != std::string::npos && level[last] == ',';
  std::string lines;
  for (const auto& line : inserted) lines += line + "\n";
  if (!trailing_comma && !lines.empty() && lines[lines.size() - 2] == ',') lines.erase(lines.size() - 2, 1);
  return level.substr(0, at) + lines + level.substr(at);
}

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_LEVEL_TEXT_H_
