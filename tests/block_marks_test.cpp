#include "simd/block_marks.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tiletune {
namespace {

// Text dense with the bytes the marks flag, and with bytes one bit away from them.
std::string RandomText(std::mt19937& random, size_t size, bool backslashes = true) {
  static const std::string alphabet =
      std::string("\"\\\\\"{}[]:,\n\rYy_\x7f aZ0\x02;=|") + '\xfb' + '\xdd' + '\x5a' + '\xa2' + '\xba' + '\xac' + '\0';
  std::string text(size, ' ');
  for (char& c : text) {
    do {
      c = alphabet[random() % alphabet.size()];
    } while (!backslashes && c == '\\');
  }
  return text;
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

// The portable form against a plain reading of the bytes: brackets outside
// strings, strings from the opening quote up to the closing one, escapes
// only inside strings, block after block from any first byte.
TEST(BlockMarksTest, PortableFormMarksStringsAndBrackets) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomText(random, kMarkBlockSize * (1 + random() % 6));
    size_t first = random() % kMarkBlockSize;
    std::string inside(text.size(), 0), escaped(text.size(), 0), bracket(text.size(), 0);
    bool in_string = false, escape = false;
    for (size_t i = first; i < text.size(); ++i) {
      char c = text[i];
      if (escape) {
        escaped[i] = 1;
        escape = false;
      } else if (in_string) {
        escape = c == '\\';
        if (c == '"') in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        bracket[i] = 2;
      } else if (c == '}' || c == ']') {
        bracket[i] = 1;
      }
      inside[i] = in_string ? 1 : 0;
    }
    StringCarry carry;
    for (size_t start = 0; start < text.size(); start += kMarkBlockSize) {
      uint64_t from = start == 0 ? ~uint64_t{0} << first : ~uint64_t{0};
      BlockMarks marks = MarkBlockPortable(text.data() + start, from, carry);
      ASSERT_EQ(marks.stray_backslashes, 0u);
      for (size_t i = 0; i < kMarkBlockSize; ++i) {
        size_t at = start + i;
        if (at < first) continue;
        ASSERT_EQ(((marks.in_string >> i) & 1) != 0, inside[at] != 0) << round << " at " << at;
        ASSERT_EQ(((marks.escaped >> i) & 1) != 0, escaped[at] != 0) << round << " at " << at;
        ASSERT_EQ(((marks.brackets >> i) & 1) != 0, bracket[at] != 0) << round << " at " << at;
        ASSERT_EQ(((marks.opens >> i) & 1) != 0, bracket[at] == 2) << round << " at " << at;
      }
    }
  }
}

// Every fast form gives the portable form's marks and carry, or says the
// block holds a backslash outside a string (where the portable form must
// mark it); a block that says so really holds one.
TEST(BlockMarksTest, FastFormsAgreeWithThePortableOne) {
  using Mark = BlockMarks (*)(const char*, uint64_t, StringCarry&);
  std::vector<std::pair<const char*, Mark>> forms = {{"default", MarkBlock}};
#if defined(TILETUNE_BLOCK_MARKS_SSE2)
  forms.push_back({"sse2", MarkBlockSse2});
#endif
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  if (HasAvx2AndClmul()) forms.push_back({"avx2", MarkBlockAvx2});
#endif
  std::mt19937 random(9);
  int strays = 0;
  for (int round = 0; round < 400; ++round) {
    // Texts without backslashes too, whose every block the fast forms mark.
    std::string text = RandomText(random, kMarkBlockSize * (1 + random() % 6), round % 2 == 0);
    size_t first = random() % kMarkBlockSize;
    for (auto [name, mark] : forms) {
      StringCarry portable_carry;
      for (size_t start = 0; start < text.size(); start += kMarkBlockSize) {
        uint64_t from = start == 0 ? ~uint64_t{0} << first : ~uint64_t{0};
        StringCarry fast_carry = portable_carry;
        BlockMarks fast = mark(text.data() + start, from, fast_carry);
        BlockMarks portable = MarkBlockPortable(text.data() + start, from, portable_carry);
        if (fast.stray_backslashes != 0) {
          // The first byte the fast form calls a stray backslash is one.
          int bit = std::countr_zero(fast.stray_backslashes);
          ASSERT_EQ(text[start + bit], '\\') << name;
          ASSERT_EQ((portable.in_string >> bit) & 1, 0u) << name << " round " << round;
          ++strays;
          break;  // the rest of the text follows the portable form's carry
        }
        ASSERT_EQ(fast, portable) << name << " round " << round << " block " << start / kMarkBlockSize;
        ASSERT_EQ(fast_carry, portable_carry) << name << " round " << round;
      }
    }
  }
  EXPECT_GT(strays, 0);  // the test reached the case it is for
}

}  // namespace
}  // namespace tiletune
