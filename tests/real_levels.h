// The real levels beside the project (../shared/levels), made by other
// people and never copied into it: read for the tests that run on them,
// which skip where the folder is absent.
#ifndef TILETUNE_TESTS_REAL_LEVELS_H_
#define TILETUNE_TESTS_REAL_LEVELS_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tiletune::testing {

inline std::filesystem::path RealLevelsFolder() { return TILETUNE_SHARED_LEVELS; }

inline bool RealLevelsHere() { return std::filesystem::is_directory(RealLevelsFolder()); }

struct RealLevel {
  std::string name;   // the file's name
  std::string bytes;  // the whole file
};

// The whole file.
inline std::string ReadLevelFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Every level of the folder, none when it is absent.
inline std::vector<RealLevel> ReadRealLevels() {
  std::vector<RealLevel> levels;
  if (!RealLevelsHere()) return levels;
  for (const auto& entry : std::filesystem::directory_iterator(RealLevelsFolder())) {
    if (entry.path().extension() != ".adofai") continue;
    levels.push_back({entry.path().filename().string(), ReadLevelFile(entry.path())});
  }
  return levels;
}

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_REAL_LEVELS_H_
