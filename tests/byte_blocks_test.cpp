#include "simd/byte_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tiletune {
namespace {

// The search for LFs without a CR against a look at each byte, from every
// start, with and without a CR before the text, on text dense with line
// ends of every kind.
TEST(ByteBlocksTest, BareLineFeedsAreFoundWhereverTheyStand) {
  const std::string alphabet = "\r\n\r\nab\x0d\x0a \x8d\x8a";
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::string text(static_cast<size_t>(random() % 200), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    if (round % 3 == 0) text = std::string(static_cast<size_t>(random() % 80), 'x') + text;  // long runs without one
    for (size_t from = 0; from <= text.size(); ++from) {
      for (bool after_cr : {false, true}) {
        const char* data = text.data() + from;
        size_t size = text.size() - from;
        size_t expected = FindBareLfBytewise(data, size, after_cr);
        ASSERT_EQ(FindBareLf(data, size, after_cr), expected)
            << round << " from " << from << (after_cr ? " after a CR" : "");
#if defined(TILETUNE_BYTE_BLOCKS_SSE2)
        // Whichever the processor chose above, SSE2 is there too.
        ASSERT_EQ(FindBareLfSse2(data, size, after_cr), expected) << round << " from " << from;
#endif
      }
    }
  }
  EXPECT_EQ(FindBareLfBytewise("a\r\nb\nc", 6, false), 4u);
  EXPECT_EQ(FindBareLfBytewise("\nb", 2, true), 2u);
  EXPECT_EQ(FindBareLfBytewise("\nb", 2, false), 0u);
}

// The copy that adds the missing CRs against a look at each byte: texts
// long and short, line ends sparse and dense (a text of bare LFs doubles),
// from every start, with and without a CR before them.
TEST(ByteBlocksTest, CopiesAddACrBeforeEachBareLf) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const std::string alphabet = round % 4 == 0 ? "\n" : round % 4 == 1 ? "\r\n\r\nab" : "abcdefghijklmnopqrstuvwxyz\n\r";
    std::string text(static_cast<size_t>(random() % 400), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (size_t from = 0; from <= std::min<size_t>(text.size(), 70); ++from) {
      for (bool after_cr : {false, true}) {
        const char* src = text.data() + from;
        size_t size = text.size() - from;
        std::string expected(2 * size, '\0');
        expected.resize(CopyAddingCrsBytewise(src, size, after_cr, expected.data()));
        std::string out(2 * size, '\0');
        out.resize(CopyAddingCrs(src, size, after_cr, out.data()));
        ASSERT_EQ(out, expected) << round << " from " << from << (after_cr ? " after a CR" : "");
      }
    }
  }
  char out[16];
  EXPECT_EQ(std::string(out, CopyAddingCrsBytewise("a\nb\r\n\n", 6, false, out)), "a\r\nb\r\n\r\n");
  EXPECT_EQ(std::string(out, CopyAddingCrsBytewise("\nb", 2, true, out)), "\nb");
}

}  // namespace
}  // namespace tiletune
