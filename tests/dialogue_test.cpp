#include "app/dialogue.h"

#include <gtest/gtest.h>

#include <sstream>

#include "io/byte_stream.h"
#include "test_support.h"

namespace tiletune {
namespace {

TEST(ParseNumberTest, AcceptsOnlySignedDecimalsInRange) {
  struct Case {
    const char* token;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},           {"42", 42},          {"+7", 7},          {"-7", -7},
      {"007", 7},         {"-0", 0},           {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},        {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},           {"99999999999999999999", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt}, {"1x", std::nullopt},
      {"x1", std::nullopt}, {"1.5", std::nullopt}, {"--1", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.token), c.value) << c.token;
}

TEST(DialogueTest, FileNameIsOneWholeLine) {
  struct Case {
    std::string typed;
    std::string name;
  };
  const Case cases[] = {
      {"level.adofai\n", "level.adofai"},
      {"my level.adofai\r\n", "my level.adofai"},
      {"\"C:\\levels\\my level.adofai\"\r\n", "C:\\levels\\my level.adofai"},
      {"\"a\"\"\n", "a\""},
      {"\"\n", "\""},
      {"last line without end", "last line without end"},
      {"\n", ""},
  };
  for (const auto& c : cases) {
    testing::FakeConsole console;
    std::istringstream in(c.typed);
    Dialogue dialogue(console, in);
    EXPECT_EQ(dialogue.AskFileName("? "), c.name) << c.typed;
    EXPECT_EQ(console.out, "? ");
  }
}

TEST(DialogueTest, NumbersAreTokensAndBadOnesAreAskedAgain) {
  testing::FakeConsole console;
  std::istringstream in("  12 34\nabc def\n\n-5x\n  +8\n");
  Dialogue dialogue(console, in);
  EXPECT_EQ(dialogue.AskNumber("a? "), 12);
  EXPECT_EQ(dialogue.AskNumber("b? "), 34);  // the rest of the line stays
  // "abc def" and "-5x" are refused: each drops the rest of its line.
  EXPECT_EQ(dialogue.AskNumber("c? "), 8);
  EXPECT_EQ(console.out, "a? b? c? c? c? ");
  EXPECT_EQ(console.err, "숫자를 입력하세요.\n숫자를 입력하세요.\n");
}

TEST(DialogueTest, AnswersRunningOutStopTheRun) {
  for (const char* typed : {"", "  \n \t", "x\n"}) {
    testing::FakeConsole console;
    std::istringstream in(typed);
    Dialogue dialogue(console, in);
    EXPECT_THROW(dialogue.AskNumber("n? "), RunError) << typed;
  }
  testing::FakeConsole console;
  std::istringstream empty;
  Dialogue dialogue(console, empty);
  EXPECT_THROW(dialogue.AskFileName("f? "), RunError);
}

TEST(DialogueTest, ANumberAtTheVeryEndIsAnAnswer) {
  testing::FakeConsole console;
  std::istringstream in("5");
  Dialogue dialogue(console, in);
  EXPECT_EQ(dialogue.AskNumber("n? "), 5);
}

}  // namespace
}  // namespace tiletune
