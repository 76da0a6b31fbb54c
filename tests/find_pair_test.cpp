#include "level/find_pair.h"

#include <gtest/gtest.h>

#include <string>

namespace tiletune {
namespace {

TEST(FindPairTest, FindsAdjacentPairsFromAPosition) {
  EXPECT_EQ(FindPair("banana", 'a', 'n'), 1u);
  EXPECT_EQ(FindPair("banana", 'a', 'n', 2), 3u);
  EXPECT_EQ(FindPair("banana", 'a', 'n', 4), std::string_view::npos);
  EXPECT_EQ(FindPair("a", 'a', 'n'), std::string_view::npos);
  EXPECT_EQ(FindPair("aan", 'a', 'n'), 1u);
  EXPECT_EQ(FindPair("xan", 'a', 'n', 10), std::string_view::npos);
  EXPECT_EQ(FindPair("", 'a', 'n'), std::string_view::npos);
}

size_t NaiveFindPair(std::string_view line, char first, char second, size_t from) {
  for (size_t pos = from; pos + 1 < line.size(); ++pos) {
    if (line[pos] == first && line[pos + 1] == second) return pos;
  }
  return std::string_view::npos;
}

// Lines longer than one comparison block: the pair on either side of a block
// boundary, in the last position, half of it outside the line, and next to
// near misses, from every start position.
TEST(FindPairTest, AgreesWithACharacterByCharacterSearchOnLongLines) {
  for (size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 47u, 64u, 65u, 66u, 80u, 81u, 200u}) {
    for (size_t at = 0; at + 1 < length; ++at) {
      std::string line(length, 'T');  // every position is half a pair
      line[at] = '\xe0';
      line[at + 1] = '\x80';
      if (at + 3 < length) line[at + 3] = '\x80';  // a second half without a first
      std::string_view text(line);
      for (size_t from = 0; from <= length; ++from) {
        ASSERT_EQ(FindPair(text, '\xe0', '\x80', from), NaiveFindPair(text, '\xe0', '\x80', from))
            << "length " << length << ", pair at " << at << ", from " << from;
      }
    }
    // The first half as the line's last character is no pair, even when the
    // byte behind the line's end would complete it.
    std::string padded(length + 1, 'x');
    padded[length - 1] = 'T';
    padded[length] = 'w';
    EXPECT_EQ(FindPair(std::string_view(padded.data(), length), 'T', 'w'), std::string_view::npos)
        << "length " << length;
  }
}

// The search for "false" by its "ls" must say what a plain search says:
// near misses, an "ls" of another word, a "false" cut by the end or
// starting before `from`, and the text's very edges.
TEST(FindPairTest, HoldsFalseAsAPlainSearchWould) {
  const char* const lines[] = {"",         "false",      "fals",          "alse",           "xfalse",
                               "falsefalse", "else, false", "pulse, 'false'", "\"active\": false }",
                               "lsfalse",  "fa lse",     "falls, false",  "\"angleOffset\": 0 }"};
  for (const char* line : lines) {
    std::string_view text(line);
    for (size_t from = 0; from <= text.size() + 1; ++from) {
      bool plain = from <= text.size() && text.find("false", from) != std::string_view::npos;
      EXPECT_EQ(HoldsFalse(text, from), plain) << "\"" << line << "\" from " << from;
    }
  }
}

}  // namespace
}  // namespace tiletune
