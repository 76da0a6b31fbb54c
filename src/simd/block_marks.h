// Stage one of reading a level: each 64-byte block turned, in one call,
// into the bit masks stage two walks (bit i stands for byte i of the
// block): the brackets and braces outside strings, with the string state
// carried from block to block. Stage two then jumps from bracket to
// bracket instead of stopping at each byte, and tells an opening bracket
// from a closing one by the byte itself, which it reads anyway.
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
// AVX2, PCLMUL and BMI are chosen at run time: the build assumes SSE2 only.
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
  uint64_t stray_backslashes = 0;  // backslashes outside strings: the portable form must mark the block
  bool operator==(const BlockMarks&) const = default;
};

// A byte at a time, a backslash escaping only inside a string: the form of
// targets without SSE2, of blocks with a stray backslash, of a text's last
// bytes, and the reference of the tests. Every form marks the bytes of
// `from`, the block or a suffix of it; a suffix begins outside a string
// (the carry's escape stands for the block's first byte). This form reads
// no byte outside `from`, which may also end before the block does: the
// carry then stands for the byte after its last one.
inline BlockMarks MarkBlockPortable(const char* block, uint64_t from, StringCarry& carry) {
  BlockMarks marks;
  bool in_string = carry.in_string, escaped = carry.escaped;
  for (size_t i = 0; i < kMarkBlockSize; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if ((from & bit) == 0) continue;
    const char c = block[i];
    if (escaped) {
      escaped = false;
    } else if (in_string) {
      if (c == '\\') escaped = true;
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[' || c == '}' || c == ']') {
      marks.brackets |= bit;
    }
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

// The string state as the fast forms keep it in registers from block to
// block.
struct StringBits {
  uint64_t inside = 0;   // all ones when the block starts inside a string
  uint64_t escaped = 0;  // 1 when its first byte is escaped
  explicit StringBits(StringCarry carry)
      : inside(carry.in_string ? ~uint64_t{0} : 0), escaped(carry.escaped ? 1 : 0) {}
  StringCarry carry() const { return StringCarry{inside != 0, escaped != 0}; }
};

// The fast forms' step after the compares, the same for each of them:
// `quotes` and `brackets` are the block's masks of those bytes, and
// `backslashes()` gives its mask of backslashes, asked only when
// `any_backslash` is not zero (most blocks hold none, and the fast forms
// tell that for less than the mask costs).
template <uint64_t (*PrefixXor)(uint64_t), typename Backslashes>
[[gnu::always_inline]] inline BlockMarks MarkClasses(uint64_t quotes, uint64_t brackets, uint32_t any_backslash,
                                                     Backslashes backslashes, uint64_t from, StringBits& state) {
  BlockMarks marks;
  quotes &= from;
  uint64_t backslashes_from = 0;
  if ((any_backslash | state.escaped) != 0) [[unlikely]] {
    backslashes_from = backslashes() & from;
    bool escape_carry = state.escaped != 0;
    quotes &= ~EscapedBytes(backslashes_from, escape_carry);
    state.escaped = escape_carry ? 1 : 0;
  }
  const uint64_t in_string = PrefixXor(quotes) ^ state.inside;
  state.inside = static_cast<uint64_t>(static_cast<int64_t>(in_string) >> 63);
  marks.brackets = brackets & from & ~in_string;
  // A string's own closing quote counts as outside it, its backslashes inside.
  marks.stray_backslashes = backslashes_from & ~in_string;
  return marks;
}

// A form's step over one block, the string state in registers.
using MarkStep = BlockMarks (*)(const char* block, uint64_t from, StringBits& state);

// One block by a form's step, with the string state of the interface.
template <MarkStep Step>
[[gnu::always_inline]] inline BlockMarks MarkOneBlock(const char* block, uint64_t from, StringCarry& carry) {
  StringBits state(carry);
  const BlockMarks marks = Step(block, from, state);
  carry = state.carry();
  return marks;
}

// Stage one over a run of whole blocks: up to `count` of them from `block`,
// each one's brackets stored in `brackets`. Returns how many it marked:
// all, or those before the first block with a stray backslash, the carry
// left at that block's start. A run is marked in a loop of its own, where
// nothing is called, so that the compares' constants and the string state
// stay in registers: marked one at a time between the brackets of the walk,
// which calls out at members, a block had its constants built anew and its
// carry moved through memory (the speed pass without circles on the 9 MB
// letter level ran 43.8M instructions so, 39.8M by runs; callgrind).
template <MarkStep Step>
[[gnu::always_inline]] inline size_t MarkWholeBlocks(const char* block, size_t count, StringCarry& carry,
                                                     uint64_t* brackets) {
  StringBits state(carry);
  size_t marked = 0;
  for (; marked < count; ++marked) {
    StringBits next = state;
    const BlockMarks marks = Step(block + marked * kMarkBlockSize, ~uint64_t{0}, next);
    if (marks.stray_backslashes != 0) [[unlikely]] break;
    brackets[marked] = marks.brackets;
    state = next;
  }
  carry = state.carry();
  return marked;
}

#if defined(TILETUNE_BLOCK_MARKS_SSE2)

namespace block_marks_sse2 {

inline __m128i Equal(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }

inline uint64_t Bits(__m128i matches, int shift) {
  return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(matches))} << shift;
}

[[gnu::always_inline]] inline BlockMarks Step(const char* block, uint64_t from, StringBits& state) {
  __m128i backslashes[4];
  uint64_t quotes = 0, brackets = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    // "[" and "]" differ from "{" and "}" only in the bit 0x20: one class.
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    quotes |= Bits(Equal(bytes, '"'), 16 * part);
    brackets |= Bits(_mm_or_si128(Equal(folded, '{'), Equal(folded, '}')), 16 * part);
    backslashes[part] = Equal(bytes, '\\');
  }
  const __m128i any = _mm_or_si128(_mm_or_si128(backslashes[0], backslashes[1]),
                                   _mm_or_si128(backslashes[2], backslashes[3]));
  return MarkClasses<PrefixXorPortable>(
      quotes, brackets, static_cast<uint32_t>(_mm_movemask_epi8(any)),
      [&] {
        return Bits(backslashes[0], 0) | Bits(backslashes[1], 16) | Bits(backslashes[2], 32) |
               Bits(backslashes[3], 48);
      },
      from, state);
}

}  // namespace block_marks_sse2

inline BlockMarks MarkBlockSse2(const char* block, uint64_t from, StringCarry& carry) {
  return MarkOneBlock<block_marks_sse2::Step>(block, from, carry);
}

#endif

#if defined(TILETUNE_BLOCK_MARKS_AVX2)

// The prefix XOR in one carry-less multiply by all ones.
__attribute__((target("avx2,pclmul"))) inline uint64_t PrefixXorClmul(uint64_t bits) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

namespace block_marks_avx2 {

__attribute__((target("avx2"))) inline __m256i Equal(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

// The 64 bits of a block's two halves.
__attribute__((target("avx2"))) inline uint64_t Bits(__m256i low, __m256i high) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

__attribute__((target("avx2,pclmul"))) inline BlockMarks Step(const char* block, uint64_t from, StringBits& state) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  // "[" and "]" differ from "{" and "}" only in the bit 0x20: one class,
  // two compares a half and one mask.
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  const __m256i folded_low = _mm256_or_si256(low, case_bit);
  const __m256i folded_high = _mm256_or_si256(high, case_bit);
  const __m256i backslashes_low = Equal(low, '\\');
  const __m256i backslashes_high = Equal(high, '\\');
  return MarkClasses<PrefixXorClmul>(
      Bits(Equal(low, '"'), Equal(high, '"')),
      Bits(_mm256_or_si256(Equal(folded_low, '{'), Equal(folded_low, '}')),
           _mm256_or_si256(Equal(folded_high, '{'), Equal(folded_high, '}'))),
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(backslashes_low, backslashes_high))),
      [&]() __attribute__((target("avx2"))) { return Bits(backslashes_low, backslashes_high); }, from, state);
}

}  // namespace block_marks_avx2

__attribute__((target("avx2,pclmul,bmi,bmi2"))) inline BlockMarks MarkBlockAvx2(const char* block, uint64_t from,
                                                                                   StringCarry& carry) {
  return MarkOneBlock<block_marks_avx2::Step>(block, from, carry);
}

// Whether this processor runs the AVX2 forms: AVX2 and the carry-less
// multiply, and BMI1 and BMI2 for the bit work around them (a bit cleared
// or counted in one instruction: the speed pass without circles on the 9 MB
// letter level ran 39.8M instructions without, 39.4M with; callgrind).
inline bool HasAvx2Forms() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

#else

inline bool HasAvx2Forms() { return false; }

#endif

// The fastest form every target of the build has.
inline BlockMarks MarkBlock(const char* block, uint64_t from, StringCarry& carry) {
#if defined(TILETUNE_BLOCK_MARKS_SSE2)
  return MarkBlockSse2(block, from, carry);
#else
  return MarkBlockPortable(block, from, carry);
#endif
}

// Runs of whole blocks (see MarkWholeBlocks) by the fastest form every
// target of the build has, and by the AVX2 one: each a function with
// registers of its own.
[[gnu::noinline]] inline size_t MarkRun(const char* block, size_t count, StringCarry& carry, uint64_t* brackets) {
#if defined(TILETUNE_BLOCK_MARKS_SSE2)
  return MarkWholeBlocks<block_marks_sse2::Step>(block, count, carry, brackets);
#else
  for (size_t i = 0; i < count; ++i) {
    brackets[i] = MarkBlockPortable(block + i * kMarkBlockSize, ~uint64_t{0}, carry).brackets;
  }
  return count;
#endif
}

#if defined(TILETUNE_BLOCK_MARKS_AVX2)
[[gnu::noinline]] __attribute__((target("avx2,pclmul,bmi,bmi2"))) inline size_t MarkRunAvx2(
    const char* block, size_t count, StringCarry& carry, uint64_t* brackets) {
  return MarkWholeBlocks<block_marks_avx2::Step>(block, count, carry, brackets);
}
#endif

}  // namespace tiletune

#endif  // TILETUNE_SIMD_BLOCK_MARKS_H_
