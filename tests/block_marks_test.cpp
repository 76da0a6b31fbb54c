#include "simd/block_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tiletune {
namespace {

// Text dense with the bytes the marks flag, and with bytes one bit away from them.
std::string RandomText(std::mt19937& random, size_t size) {
  static const std::string alphabet =
      std::string("\"\\\\\"{}[]:,\n\rYy_\x7f aZ0\x02;=|") + '\xfb' + '\xdd' + '\x5a' + '\xa2' + '\xba' + '\xac' + '\0';
  std::string text(size, ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

TEST(BlockMarksTest, EveryFormOfTheClassesFlagsExactlyItsBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string block = RandomText(random, kMarkBlockSize);
    ByteClasses expected = ClassifyBytesBytewise(block.data());
    for (size_t i = 0; i < kMarkBlockSize; ++i) {
      uint64_t bit = uint64_t{1} << i;
      char c = block[i];
      ASSERT_EQ((expected.opens & bit) != 0, c == '{' || c == '[') << i;
      ASSERT_EQ((expected.line_feeds & bit) != 0, c == '\n') << i;
    }
    ASSERT_EQ(ClassifyBytes(block.data()), expected) << round;
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
    if (HasAvx2AndClmul()) {
      ASSERT_EQ(ClassifyBytesAvx2(block.data()), expected) << round;
    }
#endif
  }
}

TEST(BlockMarksTest, PrefixXorFormsAgree) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 2000; ++round) {
    uint64_t bits = random() & random();  // sparse as well as dense
    if (round % 3 == 0) bits = random();
    uint64_t expected = PrefixXorPortable(bits);
    bool odd = false;
    for (int i = 0; i < 64; ++i) {
      odd ^= ((bits >> i) & 1) != 0;
      ASSERT_EQ(((expected >> i) & 1) != 0, odd) << i;
    }
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
    if (HasAvx2AndClmul()) {
      ASSERT_EQ(PrefixXorClmul(bits), expected) << std::hex << bits;
    }
#endif
  }
}

// Runs of backslashes of every length, across block ends, with and without
// an escape carried in.
TEST(BlockMarksTest, EscapedBytesAreThoseAfterOddRuns) {
  std::mt19937_64 random(5);
  for (int round = 0; round < 3000; ++round) {
    uint64_t backslashes = random() | random();
    if (round % 4 == 1) backslashes = ~uint64_t{0} << (random() % 64);  // a run to the block's end
    if (round % 4 == 2) backslashes = random() & random();
    for (bool carry_in : {false, true}) {
      bool fast_carry = carry_in, bitwise_carry = carry_in;
      uint64_t fast = EscapedBytes(backslashes, fast_carry);
      uint64_t bitwise = EscapedBytesBitwise(backslashes, bitwise_carry);
      ASSERT_EQ(fast, bitwise) << std::hex << backslashes << (carry_in ? " after an escape" : "");
      ASSERT_EQ(fast_carry, bitwise_carry) << std::hex << backslashes;
    }
  }
}

// The strings of a long text, block after block and from any first byte,
// against a reading of one byte at a time.
TEST(BlockMarksTest, StringsAreCarriedFromBlockToBlock) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomText(random, kMarkBlockSize * (1 + random() % 6));
    size_t first = random() % kMarkBlockSize;
    // Byte by byte: a backslash escapes the byte after it anywhere, as the
    // masks take it.
    std::string inside(text.size(), 0), escaped(text.size(), 0), quote(text.size(), 0);
    bool in_string = false, escape = false;
    for (size_t i = first; i < text.size(); ++i) {
      if (escape) {
        escaped[i] = 1;
        escape = false;
      } else if (text[i] == '\\') {
        escape = true;
      } else if (text[i] == '"') {
        quote[i] = 1;
        in_string = !in_string;
      }
      // A quote counts as inside from its own byte on: the opening one
      // inside, the closing one outside.
      inside[i] = in_string ? 1 : 0;
    }
    for (int form = 0; form < 2; ++form) {
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
      if (form == 1 && !HasAvx2AndClmul()) continue;
#else
      if (form == 1) continue;
#endif
      StringCarry carry;
      for (size_t start = 0; start < text.size(); start += kMarkBlockSize) {
        ByteClasses classes = ClassifyBytes(text.data() + start);
        uint64_t from = start == 0 ? ~uint64_t{0} << first : ~uint64_t{0};
        StringMarks marks{};
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
        marks = form == 0 ? MarkStrings<PrefixXorPortable>(classes, from, carry)
                          : MarkStrings<PrefixXorClmul>(classes, from, carry);
#else
        marks = MarkStrings<PrefixXorPortable>(classes, from, carry);
#endif
        for (size_t i = 0; i < kMarkBlockSize; ++i) {
          size_t at = start + i;
          if (at < first) continue;
          ASSERT_EQ(((marks.in_string >> i) & 1) != 0, inside[at] != 0) << round << " at " << at;
          ASSERT_EQ(((marks.escaped >> i) & 1) != 0, escaped[at] != 0) << round << " at " << at;
          ASSERT_EQ(((marks.quotes >> i) & 1) != 0, quote[at] != 0) << round << " at " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tiletune
