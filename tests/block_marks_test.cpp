#include "simd/block_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    if (HasAvx2Forms()) {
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

// A plain reading of `text` from byte `first`: for each byte, whether it is
// a bracket outside a string, and the string state after it.
struct PlainReading {
  std::vector<bool> bracket;
  std::vector<StringCarry> after;
};

PlainReading ReadPlainly(const std::string& text, size_t first) {
  PlainReading reading{std::vector<bool>(text.size()), std::vector<StringCarry>(text.size())};
  StringCarry state;
  for (size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    if (state.escaped) {
      state.escaped = false;
    } else if (state.in_string) {
      state.escaped = c == '\\';
      if (c == '"') state.in_string = false;
    } else if (c == '"') {
      state.in_string = true;
    } else {
      reading.bracket[i] = c == '{' || c == '[' || c == '}' || c == ']';
    }
    reading.after[i] = state;
  }
  return reading;
}

// The portable form against the plain reading: brackets outside strings,
// escapes only inside strings, block after block from any first byte, and
// a text that ends inside its last block, whose carry stands for the byte
// after the text.
TEST(BlockMarksTest, PortableFormMarksStringsAndBrackets) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomText(random, kMarkBlockSize * (1 + random() % 6));
    size_t first = random() % kMarkBlockSize;
    size_t size = text.size() - (round % 2 == 0 ? 0 : random() % kMarkBlockSize);
    if (size <= first) size = text.size();
    PlainReading plain = ReadPlainly(text.substr(0, size), first);
    StringCarry carry;
    for (size_t start = 0; start < size; start += kMarkBlockSize) {
      uint64_t from = start == 0 ? ~uint64_t{0} << first : ~uint64_t{0};
      size_t count = std::min(kMarkBlockSize, size - start);
      if (count < kMarkBlockSize) from &= ~uint64_t{0} >> (kMarkBlockSize - count);
      BlockMarks marks = MarkBlockPortable(text.data() + start, from, carry);
      ASSERT_EQ(marks.stray_backslashes, 0u);
      for (size_t i = 0; i < count; ++i) {
        size_t at = start + i;
        if (at < first) continue;
        ASSERT_EQ(((marks.brackets >> i) & 1) != 0, plain.bracket[at]) << round << " at " << at;
      }
      ASSERT_EQ(carry, plain.after[start + count - 1]) << round << " block " << start / kMarkBlockSize;
    }
  }
}

using Mark = BlockMarks (*)(const char*, uint64_t, StringCarry&);

std::vector<std::pair<const char*, Mark>> FastForms() {
  std::vector<std::pair<const char*, Mark>> forms = {{"default", MarkBlock}};
#if defined(TILETUNE_BLOCK_MARKS_SSE2)
  forms.push_back({"sse2", MarkBlockSse2});
#endif
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  if (HasAvx2Forms()) forms.push_back({"avx2", MarkBlockAvx2});
#endif
  return forms;
}

// Marks whole blocks of `text` from byte `first` by `mark` as the walk
// does, and holds each block to the portable form's marks and carry. A
// block the fast form calls unfit must hold a backslash outside a string at
// the first bit it names; the walk marks it again by the portable form and
// goes on from there. Returns how many blocks were so called.
int HoldToPortable(const char* name, Mark mark, const std::string& text, size_t first, const std::string& label) {
  PlainReading plain = ReadPlainly(text, first);
  StringCarry fast_carry, portable_carry;
  int strays = 0;
  for (size_t start = 0; start + kMarkBlockSize <= text.size(); start += kMarkBlockSize) {
    uint64_t from = start == 0 ? ~uint64_t{0} << first : ~uint64_t{0};
    BlockMarks fast = mark(text.data() + start, from, fast_carry);
    BlockMarks portable = MarkBlockPortable(text.data() + start, from, portable_carry);
    if (fast.stray_backslashes != 0) {
      size_t at = start + static_cast<size_t>(std::countr_zero(fast.stray_backslashes));
      EXPECT_EQ(text[at], '\\') << name << " " << label << " at " << at;
      EXPECT_FALSE(at == first ? false : plain.after[at - 1].in_string) << name << " " << label << " at " << at;
      fast_carry = portable_carry;
      ++strays;
      continue;
    }
    EXPECT_EQ(fast, portable) << name << " " << label << " block " << start / kMarkBlockSize;
    EXPECT_EQ(fast_carry, portable_carry) << name << " " << label << " block " << start / kMarkBlockSize;
    if (fast != portable || fast_carry != portable_carry) break;
  }
  return strays;
}

// Every fast form gives the portable form's marks and carry, or says the
// block holds a backslash outside a string (where the portable form must
// mark it); a block that says so really holds one.
TEST(BlockMarksTest, FastFormsAgreeWithThePortableOne) {
  std::mt19937 random(9);
  int strays = 0;
  for (int round = 0; round < 400; ++round) {
    // Texts without backslashes too, whose every block the fast forms mark.
    std::string text = RandomText(random, kMarkBlockSize * (1 + random() % 6), round % 2 == 0);
    size_t first = random() % kMarkBlockSize;
    for (auto [name, mark] : FastForms()) {
      strays += HoldToPortable(name, mark, text, first, "round " + std::to_string(round));
    }
  }
  EXPECT_GT(strays, 0);  // the test reached the case it is for
}

// A run of whole blocks stops before a block with a stray backslash, its
// carry at that block's start; marked as the walk marks it (runs, and such a
// block by the portable form), a text gets the portable form's brackets.
TEST(BlockMarksTest, RunsStopAtStrayBackslashes) {
  using Run = size_t (*)(const char*, size_t, StringCarry&, uint64_t*);
  std::vector<std::pair<const char*, Run>> runs = {{"default", MarkRun}};
#if defined(TILETUNE_BLOCK_MARKS_AVX2)
  if (HasAvx2Forms()) runs.push_back({"avx2", MarkRunAvx2});
#endif
  std::mt19937 random(21);
  for (int round = 0; round < 300; ++round) {
    const size_t blocks = 1 + random() % 12;
    std::string text = RandomText(random, kMarkBlockSize * blocks, round % 3 == 0);
    std::vector<uint64_t> expected(blocks);
    StringCarry portable_carry;
    for (size_t b = 0; b < blocks; ++b) {
      expected[b] = MarkBlockPortable(text.data() + b * kMarkBlockSize, ~uint64_t{0}, portable_carry).brackets;
    }
    for (auto [name, run] : runs) {
      std::vector<uint64_t> brackets(blocks);
      StringCarry carry;
      for (size_t b = 0; b < blocks;) {
        size_t marked = run(text.data() + b * kMarkBlockSize, blocks - b, carry, brackets.data() + b);
        ASSERT_LE(marked, blocks - b);
        if (marked == 0) {
          brackets[b] = MarkBlockPortable(text.data() + b * kMarkBlockSize, ~uint64_t{0}, carry).brackets;
          marked = 1;
        }
        b += marked;
      }
      ASSERT_EQ(brackets, expected) << name << " round " << round;
      ASSERT_EQ(carry, portable_carry) << name << " round " << round;
    }
  }
}

// Where the carry between blocks matters: a string, a backslash or a run
// of them at a block's end, the byte they escape at the next one's start,
// and a stray backslash before a quote.
TEST(BlockMarksTest, FastFormsCarryStringsAndEscapesAcrossBlockEnds) {
  // `head` ends at the first block's end (byte 63), `tail` starts the next.
  auto across = [](const std::string& head, const std::string& tail) {
    std::string text = "{\"k\": [" + std::string(kMarkBlockSize - 7 - head.size(), ' ') + head + tail;
    text += std::string(3 * kMarkBlockSize - text.size(), ' ');
    text.replace(text.size() - 3, 3, "]}\n");
    return text;
  };
  const struct {
    const char* label;
    std::string text;
    bool stray;
  } cases[] = {
      {"a string across the end", across("\"ab{", "c}\", {}"), false},
      {"an escape before the end", across("\"a\\", "\"{\"}"), false},
      {"an even run before the end", across("\"a\\\\", "\"{}"), false},
      {"an odd run across the end", across("\"a\\\\", "\\\"{\"}"), false},
      {"a quote closing at the end", across("\"a{\"", "{}"), false},
      {"a block of backslashes", across("\"", std::string(kMarkBlockSize, '\\') + "\"{\"[]"), false},
      {"a stray backslash before a quote", across("\\", "\"{\"}"), true},
      {"a stray backslash after a string", across("\"a\"\\", "{}"), true},
  };
  for (const auto& c : cases) {
    for (auto [name, mark] : FastForms()) {
      for (size_t first : {size_t{0}, size_t{6}}) {
        EXPECT_EQ(HoldToPortable(name, mark, c.text, first, c.label) > 0, c.stray) << name << " " << c.label;
      }
    }
  }
}

}  // namespace
}  // namespace tiletune
