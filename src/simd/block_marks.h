// Stage one of reading a level: each 64-byte block classified once into
// bit masks (bit i stands for byte i of the block), so that what reads the
// level after it jumps from mark to mark instead of stopping at each byte.
//
//   1. The bytes' classes, each a compare a byte: quotes, backslashes,
//      opening and closing brackets (any of "[{" and "]}"), colons, commas
//      and line feeds (ClassifyBytes).
//   2. The strings (MarkStrings): which bytes a backslash escapes (a run
//      of backslashes escapes the byte after it when it is odd), which
//      quotes open or close a string, and which bytes lie inside one, by a
//      prefix XOR of those quotes, carried from block to block.
//
// A plain form of each step, a byte or a bit at a time, stands beside the
// fast ones (SSE2, or AVX2 and a carry-less multiply where the processor
// has them), and the tests hold the fast forms to the plain ones. The
// ground floor of the house: nothing but the compiler's intrinsics.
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

// The class of each byte of a block.
struct ByteClasses {
  uint64_t quotes = 0, backslashes = 0, opens = 0, closes = 0, colons = 0, commas = 0, line_feeds = 0;
  bool operator==(const ByteClasses&) const = default;
};

// A byte at a time: for targets without SSE2, and the reference of the
// tests.
inline ByteClasses ClassifyBytesBytewise(const char* block) {
  ByteClasses classes;
  for (size_t i = 0; i < kMarkBlockSize; ++i) {
    uint64_t bit = uint64_t{1} << i;
    switch (block[i]) {
      case '"': classes.quotes |= bit; break;
      case '\\': classes.backslashes |= bit; break;
      case '{': case '[': classes.opens |= bit; break;
      case '}': case ']': classes.closes |= bit; break;
      case ':': classes.colons |= bit; break;
      case ',': classes.commas |= bit; break;
      case '\n': classes.line_feeds |= bit; break;
      default: break;
    }
  }
  return classes;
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
// says the block's first byte is escaped (a block before ended in an odd
// run of backslashes), and is set for the next block. A run of backslashes
// escapes the byte after it when the run is odd: the runs that start on an
// odd bit are told from those that start on an even one by one addition
// (the way structural-index JSON parsers such as simdjson find them).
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

// What a block's strings are, seen from one of its bytes on.
struct StringMarks {
  uint64_t quotes;     // the quotes that open or close a string
  uint64_t escaped;    // the bytes a backslash escapes
  uint64_t in_string;  // from each opening quote up to, not including, its closing one
};

// The string state at a block's start, which MarkStrings moves to the next
// block's start.
struct StringCarry {
  bool in_string = false;
  bool escaped = false;  // the first byte is escaped
};

// The strings of a block, seen from the byte the bits of `from` start at
// (the bytes before it are not looked at); `prefix_xor` is one of the
// forms above. A backslash outside a string counts here as it does inside
// one, which a reader that gives it no meaning there must look for (the
// bits of backslashes & ~in_string).
template <uint64_t (*PrefixXor)(uint64_t)>
inline StringMarks MarkStrings(const ByteClasses& classes, uint64_t from, StringCarry& carry) {
  StringMarks marks;
  marks.escaped = EscapedBytes(classes.backslashes & from, carry.escaped);
  marks.quotes = classes.quotes & from & ~marks.escaped;
  marks.in_string = PrefixXor(marks.quotes) ^ (carry.in_string ? ~uint64_t{0} : 0);
  carry.in_string = (marks.in_string >> 63) != 0;
  return marks;
}

#if defined(TILETUNE_BLOCK_MARKS_SSE2)

namespace block_marks_sse2 {

inline uint64_t Matches(__m128i bytes, char c, int shift) {
  auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
  return uint64_t{mask} << shift;
}

}  // namespace block_marks_sse2

[[gnu::always_inline]] inline ByteClasses ClassifyBytesSse2(const char* block) {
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
    classes.colons |= Matches(bytes, ':', shift);
    classes.commas |= Matches(bytes, ',', shift);
    classes.line_feeds |= Matches(bytes, '\n', shift);
  }
  return classes;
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

__attribute__((target("avx2"))) inline ByteClasses ClassifyBytesAvx2(const char* block) {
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
  classes.colons = Matches(low, high, ':');
  classes.commas = Matches(low, high, ',');
  classes.line_feeds = Matches(low, high, '\n');
  return classes;
}

// The prefix XOR in one carry-less multiply by all ones.
__attribute__((target("avx2,pclmul"))) inline uint64_t PrefixXorClmul(uint64_t bits) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

// Whether this processor runs the AVX2 and PCLMUL forms.
inline bool HasAvx2AndClmul() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul"); }

#else

inline bool HasAvx2AndClmul() { return false; }

#endif

// The fastest form every target of the build has.
inline ByteClasses ClassifyBytes(const char* block) {
#if defined(TILETUNE_BLOCK_MARKS_SSE2)
  return ClassifyBytesSse2(block);
#else
  return ClassifyBytesBytewise(block);
#endif
}

}  // namespace tiletune

#endif  // TILETUNE_SIMD_BLOCK_MARKS_H_
