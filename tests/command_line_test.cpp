#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tiletune {
namespace {

TEST(CommandLineTest, ParsesFileHelpVersionAndMistakes) {
  using A = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    A action;
    std::optional<std::string> level;
  };
  const Case cases[] = {
      {{}, A::kRun, std::nullopt},
      {{"level.adofai"}, A::kRun, "level.adofai"},
      {{"--help"}, A::kHelp, std::nullopt},
      {{"-h"}, A::kHelp, std::nullopt},
      {{"--version"}, A::kVersion, std::nullopt},
      {{"--", "-odd.adofai"}, A::kRun, "-odd.adofai"},
      {{"-"}, A::kRun, "-"},
      {{"--frobnicate"}, A::kUsageError, std::nullopt},
      {{"a.adofai", "b.adofai"}, A::kUsageError, std::nullopt},
      {{"-x", "--help"}, A::kUsageError, std::nullopt},
  };
  for (const auto& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.run.level_name, c.level) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.error.empty(), c.action != A::kUsageError);
  }
}

}  // namespace
}  // namespace tiletune
