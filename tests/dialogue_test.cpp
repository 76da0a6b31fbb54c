#include "app/dialogue.h"

#include "app/answers.h"
#include "app/circle_dialogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "base/run_error.h"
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

// A number that is not whole is told so, whatever its form; what is no
// number at all is told that.
TEST(AnswersTest, WhyATokenIsNoWholeNumber) {
  const Messages messages;
  const std::string whole = "정수를 입력하세요.", none = "숫자를 입력하세요.";
  const std::pair<const char*, std::string> cases[] = {
      {"1.5", whole},  {".5", whole},   {"7.", whole},   {"-2.5", whole},  {"1e3", whole},
      {"1E+3", whole}, {"2.5e-1", whole}, {"+1e0", whole}, {"e3", none},    {"1e", none},
      {"1e+", none},   {"1.2.3", none}, {"1e3e3", none}, {"x", none},     {".", none},
      {"99999999999", "범위를 벗어난 수입니다: 99999999999. -2147483648부터 2147483647까지의 정수를 입력하세요."},
  };
  for (const auto& [token, refusal] : cases) EXPECT_EQ(RefuseNonNumber(messages, token), refusal) << token;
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
  console.interactive = true;
  std::istringstream in("  12 34\nabc def\n-5x\n  +8\n");
  Dialogue dialogue(console, in);
  EXPECT_EQ(dialogue.AskNumber("a? "), 12);
  EXPECT_EQ(dialogue.AskNumber("b? "), 34);  // the rest of the line stays
  // "abc def" and "-5x" are refused: each drops the rest of its line, and
  // the Enter that ended it has begun a new line on the screen.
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

TEST(AnswersTest, BpmsAreDecimalNumbers) {
  struct Case {
    const char* token;
    std::optional<double> bpm;
  };
  const Case cases[] = {
      {"150", 150},     {"128.5", 128.5}, {"150.", 150}, {".5", 0.5},          {"+7", 7},
      {"0", 0},         {"0.1", 0.1},     {"007.50", 7.5}, {"1e2", std::nullopt}, {"12x", std::nullopt},
      {"-5", -5},       {"-0", -0.0},     {"--5", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt}, {"+", std::nullopt},
      {"", std::nullopt}, {"++1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBpm(c.token), c.bpm) << c.token;
  // Correctly rounded, like the compiler's own reading of the literal.
  EXPECT_EQ(ParseBpm("0.30000000000000004441"), 0.30000000000000004441);
  EXPECT_EQ(ParseBpm(std::string(400, '9')), std::numeric_limits<double>::infinity());
  const Messages korean;
  EXPECT_EQ(RefuseBpm(korean, 0), "BPM은 0보다 큰 수여야 합니다.");
  EXPECT_EQ(RefuseBpm(korean, 0.001), "");
  // Every BPM event stays finite: the largest BPM times a whole turn over
  // 180 is, the next double's is not, and a BPM of 400 nines is told it is
  // too large, with the limit.
  const double largest = LargestBpm();
  EXPECT_TRUE(std::isfinite(largest / 180.0 * 360.0));
  EXPECT_FALSE(std::isfinite(std::nextafter(largest, HUGE_VAL) / 180.0 * 360.0));
  EXPECT_EQ(RefuseBpm(korean, largest), "");
  const std::string too_large = RefuseBpm(Messages(Language::kEnglish), std::nextafter(largest, HUGE_VAL));
  EXPECT_EQ(too_large, "The BPM must be at most 8.988465674311579e+307; above it a BPM event's value would be infinite.");
  EXPECT_EQ(RefuseBpm(Messages(Language::kEnglish), *ParseBpm(std::string(400, '9'))), too_large);
  EXPECT_EQ(RefuseBpm(Messages(Language::kEnglish), 0), "The BPM must be a number above 0.");
}

TEST(AnswersTest, FileNamesLoseBlanksAndOnePairOfQuotes) {
  struct Case {
    const char* line;
    const char* name;
  };
  const Case cases[] = {
      {"level.adofai", "level.adofai"},
      {"  level.adofai \t\r", "level.adofai"},
      {"\"C:\\levels\\my level.adofai\"", "C:\\levels\\my level.adofai"},
      {"'/home/me/my level.adofai' ", "/home/me/my level.adofai"},
      {"\"mixed'", "\"mixed'"},
      {"''a''", "'a'"},
      {"\"", "\""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanFileName(c.line), c.name) << c.line;
}

TEST(AnswersTest, CircleAnswersAgainstTheUsableFloors) {
  const Messages m;
  EXPECT_EQ(RefuseCircleCount(m, 3, 0), "이 레벨에는 마법진을 둘 수 있는 타일이 없습니다.");
  EXPECT_EQ(RefuseCircleCount(m, 0, 0), "");
  EXPECT_EQ(RefuseCircleCount(m, -2, 0), "");
  EXPECT_EQ(RefuseCircleCount(m, 3, 1), "");
  EXPECT_EQ(RefuseStartTile(m, 0, 4), "마법진은 1번부터 4번 타일 사이에 있어야 합니다.");
  EXPECT_EQ(RefuseStartTile(m, 5, 4), RefuseStartTile(m, 0, 4));
  EXPECT_EQ(RefuseStartTile(m, 1, 4), "");
  EXPECT_EQ(RefuseStartTile(m, 4, 4), "");
  EXPECT_EQ(RefuseEndTile(m, 5, 4), RefuseStartTile(m, 0, 4));
  EXPECT_EQ(RefuseEndTile(m, -100, 4), "");  // below the start: an empty circle
  // The page asks these rules too, in the language of its own run.
  const Messages english(Language::kEnglish);
  EXPECT_EQ(RefuseCircleCount(english, 3, 0), "This level has no tile a magic circle can use.");
  EXPECT_EQ(RefuseStartTile(english, 0, 4), "A magic circle must lie between tiles 1 and 4.");
}

// The page checks each typed field with RefuseCircleAnswer; it must refuse
// exactly what the dialogue refuses, in the same words.
TEST(AnswersTest, OneFieldIsRefusedAsTheDialogueRefusesIt) {
  struct Case {
    CircleQuestion question;
    std::string token;
  };
  const Case cases[] = {
      {CircleQuestion::kCount, "2"},      {CircleQuestion::kCount, "1.5"},   {CircleQuestion::kCount, "x"},
      {CircleQuestion::kStart, "3"},      {CircleQuestion::kStart, "0"},     {CircleQuestion::kStart, "1.5"},
      {CircleQuestion::kStart, "1e3"},    {CircleQuestion::kStart, "99999999999"},
      {CircleQuestion::kEnd, "9"},        {CircleQuestion::kEnd, "-4"},      {CircleQuestion::kEnd, "2.0"},
      {CircleQuestion::kBpm, "128.5"},    {CircleQuestion::kBpm, "0"},       {CircleQuestion::kBpm, "1e3"},
      {CircleQuestion::kBpm, "1.5.2"},    {CircleQuestion::kBpm, std::string(400, '9')},
  };
  constexpr int32_t kLastFloor = 8;
  for (Language language : {Language::kKorean, Language::kEnglish}) {
    const Messages messages(language);
    for (const Case& c : cases) {
      // The token answers its question; good answers follow for the rest.
      std::string typed = c.question == CircleQuestion::kEnd || c.question == CircleQuestion::kBpm ? "1\n" : "";
      if (c.question == CircleQuestion::kBpm) typed += "5\n";
      typed += c.token + "\n1\n5\n150\n";
      testing::FakeConsole console;
      console.interactive = true;
      std::istringstream in(typed);
      Dialogue dialogue(console, in, messages);
      CircleDialogue asked(dialogue);
      if (c.question == CircleQuestion::kCount) {
        asked.AskCircleCount(kLastFloor);
      } else {
        asked.AskCircle(1, kLastFloor);
      }
      std::string refusal = RefuseCircleAnswer(messages, c.question, c.token, kLastFloor);
      EXPECT_EQ(console.err, refusal.empty() ? "" : refusal + "\n") << c.token;
    }
  }
}

}  // namespace
}  // namespace tiletune
