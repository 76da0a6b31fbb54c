#include "app/texts.h"

#include <gtest/gtest.h>

#include <set>

namespace tiletune {
namespace {

// The placeholders a text uses, {1} to {9}.
std::set<char> Placeholders(std::string_view text) {
  std::set<char> found;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') found.insert(text[i + 1]);
  }
  return found;
}

// No text exists in one language only, and both say it with the same
// values: a value missing from a translation would silently vanish.
TEST(TextsTest, EveryTextInBothLanguagesWithTheSameValues) {
  size_t index = 0;
  for (const TextEntry& entry : TextTable()) {
    EXPECT_EQ(static_cast<size_t>(entry.id), index) << "entry " << index << " out of order";
    EXPECT_FALSE(entry.korean.empty()) << "text " << index << " has no Korean";
    EXPECT_FALSE(entry.english.empty()) << "text " << index << " has no English";
    EXPECT_EQ(Placeholders(entry.korean), Placeholders(entry.english)) << entry.korean << " / " << entry.english;
    // English is English: a Korean byte left in it is a text not translated.
    for (unsigned char c : entry.english) EXPECT_LT(c, 0x80) << entry.english;
    ++index;
  }
  EXPECT_EQ(index, static_cast<size_t>(Text::kCount));
}

TEST(TextsTest, PlaceholdersAreFilledInAnyOrder) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"no values", "no values"},
      {"{1}-{2}", "a-b"},
      {"{2} before {1}", "b before a"},
      {"{1}{1}", "aa"},
      {"{3} has no value", "{3} has no value"},
      {"{0} {x} {12} {", "{0} {x} {12} {"},
      {"end {1}", "end a"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.pattern, {"a", "b"}), c.text) << c.pattern;
  EXPECT_EQ(Texts(Language::kEnglish).Format(Text::kUnknownOption, {"-x"}), "unknown option: -x");
  EXPECT_EQ(ParseLanguage("en"), Language::kEnglish);
  EXPECT_EQ(ParseLanguage("ko"), Language::kKorean);
  EXPECT_EQ(ParseLanguage("English"), std::nullopt);
}

// What a message quotes shows its control bytes rather than sending them:
// a NUL would end the message, an escape sequence would command the
// terminal. Other characters, Korean ones included, stay as they are.
TEST(TextsTest, ControlBytesAreWrittenOut) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"level.adofai", "level.adofai"},
      {std::string("ab\0cd", 5), "ab\\x00cd"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b" "2J", "c1 \\xc2\\x9b2J"},               // U+009B, a terminal's CSI
      {"\xed\x83\x80\xec\x9d\xbc", "\xed\x83\x80\xec\x9d\xbc"},  // 타일: continuation bytes 0x80 and 0x9d
      {"\xc2\xa0", "\xc2\xa0"},                                  // U+00A0 is no control
  };
  for (const Case& c : cases) EXPECT_EQ(WithVisibleControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace tiletune
