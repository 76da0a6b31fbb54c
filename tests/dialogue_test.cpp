#include "app/dialogue.h"

#include "app/answers.h"
#include "app/circle_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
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
      {"\n \t\nafter blank lines\n", "after blank lines"},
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
  // A file name too: blank lines are no name, at the end they are the end.
  for (const char* typed : {"", "\n", " \t\n\n  "}) {
    testing::FakeConsole console;
    std::istringstream in(typed);
    Dialogue dialogue(console, in, Messages(Language::kEnglish));
    try {
      dialogue.AskFileName("f? ");
      ADD_FAILURE() << "a name in \"" << typed << "\"";
    } catch (const RunError& error) {
      EXPECT_STREQ(error.what(), "The answers ended, so the run stops. No file was written.");
    }
  }
}

// Answers as a runaway script gives them: `size` bytes of `fill`, made as
// they are read and counted, then `rest`.
class EndlessAnswer : public std::streambuf {
 public:
  EndlessAnswer(size_t size, char fill, std::string rest) : left_(size), fill_(fill), rest_(std::move(rest)) {}
  size_t handed_out() const { return handed_out_; }

 protected:
  int_type underflow() override {
    if (left_ > 0) {
      size_t n = std::min(left_, sizeof block_);
      std::fill_n(block_, n, fill_);
      left_ -= n;
      setg(block_, block_, block_ + n);
    } else if (!rest_.empty()) {
      tail_ = std::move(rest_);
      rest_.clear();
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
    } else {
      return traits_type::eof();
    }
    handed_out_ += static_cast<size_t>(egptr() - gptr());
    return traits_type::to_int_type(*gptr());
  }

 private:
  size_t left_;
  char fill_;
  std::string rest_, tail_;
  char block_[4096];
  size_t handed_out_ = 0;
};

// An answer longer than the bound is refused without being read through,
// and the message quotes only its start: a runaway script costs neither
// time nor memory (64 MiB took 13 s and 400 MB, and was told back twice).
TEST(DialogueTest, AnAnswerPastTheBoundIsRefusedUnread) {
  constexpr size_t kHuge = size_t{64} << 20;
  constexpr size_t kTyped = size_t{100} << 10;  // what a paste at a terminal might hold
  struct Case {
    const char* name;
    size_t size;
    char fill;
    bool file_name;
    bool interactive;
  };
  const Case cases[] = {
      {"a count from a script", kHuge, '7', false, false},
      {"a file name of blanks from a script", kHuge, ' ', true, false},
      {"a count at a terminal", kTyped, '7', false, true},
      {"a file name at a terminal", kTyped, 'a', true, true},
  };
  for (const auto& c : cases) {
    EndlessAnswer endless(c.size, c.fill, c.file_name ? "\nlevel.adofai 12\n" : "\n12\n");
    std::istream in(&endless);
    testing::FakeConsole console;
    console.interactive = c.interactive;
    Dialogue dialogue(console, in, Messages(Language::kEnglish));
    if (!c.interactive) {
      try {
        c.file_name ? (void)dialogue.AskFileName("File? ") : (void)dialogue.AskNumber("Count? ");
        ADD_FAILURE() << c.name << ": taken";
      } catch (const RunError& error) {
        std::string message = error.what();
        EXPECT_LT(message.size(), 300u) << c.name;
        EXPECT_NE(message.find("The answer is too long"), std::string::npos) << c.name << message;
      }
    } else if (c.file_name) {
      // The rest of the line goes with it; the next line answers.
      EXPECT_EQ(dialogue.AskFileName("File? "), "level.adofai 12") << c.name;
    } else {
      EXPECT_EQ(dialogue.AskNumber("Count? "), 12) << c.name;
    }
    EXPECT_LT(console.err.size(), 300u) << c.name;
    // A script's answer is read up to the bound and no further.
    if (!c.interactive) {
      EXPECT_LT(endless.handed_out(), size_t{64} << 10) << c.name;
    }
  }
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
// A BPM typed with an exponent is a number all the same: the refusal
// says how to write it without one, in the same words for the console and
// the page.
TEST(AnswersTest, ABpmWithAnExponentIsToldHowToWriteIt) {
  struct Case {
    const char* token;
    std::string refusal;
  };
  const Case cases[] = {
      {"1e3", "Write the BPM in digits, without an exponent: 1000"},
      {"+2.5E-1", "Write the BPM in digits, without an exponent: 0.25"},
      {"-1.5e2", "Write the BPM in digits, without an exponent: -150"},
      {"1e400", "Write the BPM in digits, without an exponent; this one is too large for a BPM anyway."},
      {"1e", "Please enter a number."},
      {"e3", "Please enter a number."},
  };
  const Messages english(Language::kEnglish);
  for (const Case& c : cases) EXPECT_EQ(RefuseCircleAnswer(english, CircleQuestion::kBpm, c.token, 8), c.refusal) << c.token;
}

// The smallest BPM a circle takes is told as the smallest decimal of three
// significant digits at or above it, which the circle therefore takes.
TEST(AnswersTest, TheSmallestBpmIsToldAsAShortDecimalAtOrAboveIt) {
  struct Case {
    double smallest;
    const char* told;
  };
  const Case cases[] = {
      {1.0000000000000002e-06, "0.00000101"},
      {900.0000534313618, "901"},
      {0.5, "0.5"},
      {0.0009995000001, "0.001"},
      {99.95, "100"},
      {791648371.99872, "792000000"},
      {1.25, "1.25"},
  };
  const Messages english(Language::kEnglish);
  for (const Case& c : cases) {
    std::string message = BpmBelowSmallest(english, 1, c.smallest);
    EXPECT_EQ(message, "The BPM of circle 1 must be at least " + std::string(c.told) +
                           "; below it one of its BPM events would be written as 0.000000.")
        << c.smallest;
    EXPECT_GE(*ParseBpm(c.told), c.smallest) << c.told;
  }
}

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
      // Every BPM suits the circle's tiles: the page cannot walk them.
      struct AnyBpm : CircleLimits {
        double SmallestBpm(int32_t, int32_t) override { return 0; }
      } any_bpm;
      if (c.question == CircleQuestion::kCount) {
        asked.AskCircleCount(kLastFloor);
      } else {
        asked.AskCircle(1, kLastFloor, any_bpm);
      }
      std::string refusal = RefuseCircleAnswer(messages, c.question, c.token, kLastFloor);
      EXPECT_EQ(console.err, refusal.empty() ? "" : refusal + "\n") << c.token;
    }
  }
}

// At a terminal the question comes once, after the circles, and only when
// a circle would leave the level at another speed, which the person is
// told first; piped answers are never asked it. Once answered, no hint
// about --restore-bpm follows.
TEST(DialogueTest, ATerminalIsAskedWhetherToRestore) {
  const std::string level = testing::MakeLevel("RRRRRR", {});
  const std::string restore = "마법진이 끝난 뒤 원래 BPM으로 되돌릴까요? (1 = 예) : ";
  struct Case {
    const char* name;
    std::string answers;
    bool interactive;
    bool asked;
    bool restored;
  };
  const std::vector<Case> cases = {
      {"yes", "2\n1\n1\n2\n200\n1\n", true, true, true},
      {"no", "2\n1\n1\n2\n200\n2\n", true, true, false},
      {"nothing to restore", "2\n1\n1\n2\n100\n", true, false, false},
      {"piped answers", "2\n1\n1\n2\n200\n1\n", false, false, false},
  };
  for (const auto& c : cases) {
    auto result = testing::RunOnLevel(level, c.answers, c.interactive);
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.out.find(restore) != std::string::npos, c.asked) << c.name;
    EXPECT_EQ(result.output.find("\"floor\": 3,") != std::string::npos, c.restored) << c.name;
    const size_t told = result.both.find("1번째 마법진이 끝난 뒤 3번 타일부터");
    if (c.asked) {
      ASSERT_NE(told, std::string::npos) << c.name << ": " << result.both;
      EXPECT_LT(told, result.both.find(restore)) << c.name << ": " << result.both;
      EXPECT_EQ(result.both.find("1번째 마법진이 끝난 뒤", told + 1), std::string::npos) << c.name;
      EXPECT_EQ(result.err.find("--restore-bpm"), std::string::npos) << c.name << ": " << result.err;
    }
  }
}

}  // namespace
}  // namespace tiletune
