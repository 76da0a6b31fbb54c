#include "level/byte_search.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

namespace tiletune {
namespace {

// The word masks against a look at each byte, on text dense with the bytes
// they flag and with those that only look alike.
TEST(ByteSearchTest, WordMasksFlagExactlyTheirBytes) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "used on little-endian machines only";
  const std::string alphabet = std::string("\"\\{}[]Yy_\x7f aZ0:,") + '\xfb' + '\xdd' + '\x5a' + '\xa2';
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    char word[8];
    for (char& c : word) c = alphabet[random() % alphabet.size()];
    WordBits bits = ClassifyWord(word);
    int parity = 0;
    for (int i = 0; i < 8; ++i) {
      uint64_t high = uint64_t{0x80} << (8 * i);
      char c = word[i];
      EXPECT_EQ((bits.quotes & high) != 0, c == '"') << i;
      EXPECT_EQ((bits.backslashes & high) != 0, c == '\\') << i;
      bool bracketish = c == '{' || c == '}' || c == '[' || c == ']' || c == 'Y' || c == 'y' || c == '_' ||
                        c == '\x7f';
      EXPECT_EQ((bits.brackets & high) != 0, bracketish) << i << " " << c;
      parity ^= c == '"';
      EXPECT_EQ((QuoteParity(bits.quotes) & high) != 0, parity == 1) << i;
    }
  }
}

}  // namespace
}  // namespace tiletune
