// Stage one of reading a level: each 64-byte block turned, in one call,
// into the bit masks stage two walks (bit i stands for byte i of the
// block): the brackets and braces outside strings, which of them open, and
// the inside of the strings, carried from block to block. Stage two then
// jumps from bracket to bracket instead of stopping at each byte.
//
// A quote is escaped when an odd run of backslashes stands before it; the
// runs are told apart by one addition, and the inside of the strings is a
// prefix XOR of the quotes left. Outside a string a backslash escapes
// nothing, which the masks cannot tell: such a block says so
// (stray_backslashes) and is marked again by the portable form, which goes
// a byte at a time and is exact.
//
// The portable form stands beside the fast ones (SSE2, or AVX2 and a
// carry-less multiply where the processor has them), and the tests hold
// the fast forms to it. The ground floor of the house: nothing but the
// compiler's intrinsics.
#ifndef TILETUNE_SIMD_BLOCK_MARKS_H_
#define TILETUNE_SIMD_BLOCK_MARKS_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#include <immintrin.h>
#define TILETUNE_BLOCK_MARKS_SSE2 1
#if defined(__GNUC__) || defined(__clang__)
// AVX2 and PCLMUL are chosen at run time: the build assumes SSE2 only.
#define TILETUNE_BLOCK_MARKS_AVX2 1
#endif
#endif

namespace tiletune {

inline constexpr size_t kMarkBlockSize = 64;

// The string state at a block's start, which marking a block moves to the
// next block's start.
struct StringCarry {
  bool in_string = false;
  bool escaped = false;  // the first byte is escaped (a string's backslash ended the block before)
  bool operator==(const StringCarry&) const = default;
};

// What stage two reads of a block, from the first byte it was asked about.
struct BlockMarks {
  uint64_t brackets = 0;           // "[{]}" outside strings
  uint64_t opens = 0;              // ... those of them that open
  uint64_t in_string = 0;          // from each opening quote up to, not including, its closing one
  uint64_t escaped = 0;            // the bytes a backslash escapes inside a string
  uint64_t stray_backslashes = 0;  // backslashes outside strings: the portable form must mark the block
  bool operator==(const BlockMarks&) const = default;
};

// A byte at a time, a backslash escaping only inside a string: the form of
// targets without SSE2, of blocks with a stray backslash, and the
// reference of the tests. Every form marks the bytes of `from`, the block
// or a suffix of it; a suffix begins outside a string (the carry's escape
// stands for the block's first byte).
inline BlockMarks MarkBlockPortable(const char* block, uint64_t from, StringCarry& carry) {
  BlockMarks marks;
  bool in_string = carry.in_string, escaped = carry.escaped;
  for (size_t i = 0; i < kMarkBlockSize; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if ((from & bit) == 0) continue;
    const char c = block[i];
    if (escaped) {
      marks.escaped |= bit;
      escaped = false;
    } else if (in_string) {
      if (c == '\\') escaped = true;
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      marks.brackets |= bit;
      marks.opens |= bit;
    } else if (c == '}' || c == ']') {
      marks.brackets |= bit;
    }
    if (in_string) marks.in_string |= bit;
  }
  carry = StringCarry{in_string, escaped};
  return marks;
}

// Bit i set when an odd number of the bits 0..i of `bits` are set: with
// the quotes that open and close strings, the bytes from an opening quote
// up to, not including, its closing one.
constexpr uint64_t PrefixXorPortable(uint64_t bits) {
  bits ^= bits << 1;
  bits ^= bits << 2;
  bits ^= bits << 4;
  bits ^= bits << 8;
  bits ^= bits << 16;
  bits ^= bits << 32;
  return bits;
}

// The bytes of a block a backslash escapes, given its backslashes; `carry`
// says the block's first byte is escaped, and is set for the next block. A
// run of backslashes escapes the byte after it when the run is odd: the
// runs that start on an odd bit are told from those that start on an even
// one by one addition.
inline uint64_t EscapedBytes(uint64_t backslashes, bool& carry) {
  // Most blocks have no backslash at all.
  if (backslashes == 0 && !carry) return 0;
  constexpr uint64_t kEvenBits = 0x5555555555555555ULL;
  const uint64_t escaped_first = carry ? 1 : 0;
  // An escaped backslash starts no run.
  backslashes &= ~escaped_first;
  const uint64_t follows_backslash = backslashes << 1 | escaped_first;
  const uint64_t odd_starts = backslashes & ~kEvenBits & ~follows_backslash;
  uint64_t even_starts_end = 0;
  carry = __builtin_add_overflow(odd_starts, backslashes, &even_starts_end);
  // After a run that starts on an even bit, the odd bits are escaped; after
  // one that starts on an odd bit, the even ones.
  return (kEvenBits ^ (even_starts_end << 1)) & follows_backslash;
}

// The same a bit at a time, the reference of the tests.
inline uint64_t EscapedBytesBitwise(uint64_t backslashes, bool& carry) {
  uint64_t escaped = 0;
  for (int i = 0; i < 64; ++i) {
    if (carry) {
      escaped |= uint64_t{1} << i;
      carry = false;
    } else if ((backslashes >> i) & 1) {
      carry = true;
    }
  }
  return escaped;
}

// The bytes of a block a fast form compares, a mask each.
struct ByteClasses {
  uint64_t quotes = 0, backslashes = 0, opens = 0, closes = 0;
};

// The fast forms' step after the compares, the same for each of them.
template <uint64_t (*PrefixXor)(uint64_t)>
[[gnu::always_inline]] inline BlockMarks MarkClasses(const ByteClasses& classes, uint64_t from, StringCarry& carry) {
  BlockMarks marks;
  marks.escaped = EscapedBytes(classes.backslashes & from, carry.escaped);
  const uint64_t quotes = classes.quotes & from & ~marks.escaped;
  marks.in_string = (PrefixXor(quotes) ^ (carry.in_string ? ~uint64_t{0} : 0)) & from;
  carry.in_string = (marks.in_string >> 63) != 0;
  const uint64_t outside = from & ~marks.in_string;
  marks.brackets = (classes.opens | classes.closes) & outside;
  marks.opens = classes.opens & outside;
  // A string's own closing quote counts as outside it, its backslashes inside.
  marks.stray_backslashes = classes.backslashes & from & ~marks.in_string;
  return marks;
}

#if defined(TILETUNE_BLOCK_MARKS_SSE2)

namespace block_marks_sse2 {

inline uint64_t Matches(__m128i bytes, char c, int shift) {
  auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
  return uint64_t{mask} << shift;
}

}  // namespace block_marks_sse2

[[gnu::always_inline]] inline BlockMarks MarkBlockSse2(const char* block, uint64_t from, StringCarry& carry) {
  using block_marks_sse2::Matches;
  ByteClasses classes;
  const __m128i case_bit = _mm_set1_epi8(0x20);
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    // "[" and "]" differ from "{" and "}" only in the bit 0x20.
    __m128i folded = _mm_or_si128(bytes, case_bit);
    int shift = 16 * part;
    classes.quotes |= Matches(bytes, '"', shift);
    classes.backslashes |= Matches(bytes, '\\', shift);
    classes.opens |= Matches(folded, '{', shift);
    classes.closes |= Matches(folded, '}', shift);
  }
  return MarkClasses<PrefixXorPortable>(classes, from, carry);
}

#endif

#if defined(TILETUNE_BLOCK_MARKS_AVX2)

namespace block_marks_avx2 {

__attribute__((target("avx2"))) inline uint64_t Matches(__m256i low, __m256i high, char c) {
  const __m256i wanted = _mm256_set1_epi8(c);
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)))} << 32;
}

}  // namespace block_marks_avx2

// The prefix XOR in one carry-less multiply by all ones.
__attribute__((target("avx2,pclmul"))) inline uint64_t PrefixXorClmul(uint64_t bits) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

__attribute__((target("avx2,pclmul"))) inline BlockMarks MarkBlockAvx2(const char* block, uint64_t from,
                                                                         StringCarry& carry) {
  using block_marks_avx2::Matches;
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  const __m256i folded_low = _mm256_or_si256(low, case_bit);
  const __m256i folded_high = _mm256_or_si256(high, case_bit);
  ByteClasses classes;
  classes.quotes = Matches(low, high, '"');
  classes.backslashes = Matches(low, high, '\\');
  classes.opens = Matches(folded_low, folded_high, '{');
  classes.closes = Matches(folded_low, folded_high, '}');
  return MarkClasses<PrefixXorClmul>(classes, from, carry);
}

// Whether this processor runs the AVX2 and PCLMUL forms.
inline bool HasAvx2AndClmul() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul"); }

#else

inline bool HasAvx2AndClmul() { return false; }

#endif

// The fastest form every target of the build has.
inline BlockMarks MarkBlock(const char* block, uint64_t from, StringCarry& carry) {
#if defined(TILETUNE_BLOCK_MARKS_SSE2)
  return MarkBlockSse2(block, from, carry);
#else
  return MarkBlockPortable(block, from, carry);
#endif
}

}  // namespace tiletune

#endif  // TILETUNE_SIMD_BLOCK_MARKS_H_
