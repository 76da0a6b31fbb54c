// A double in fixed notation with six decimals, worked out with whole
// numbers: the bytes printf("%.6f") and std::to_chars give (the exact
// binary value rounded half to even at the sixth decimal), at a fraction of
// their cost, for the values the passes print (positive, below 9e12, not
// tiny). Those libraries serve the rest.
#ifndef TILETUNE_BASE_FIXED6_TEXT_H_
#define TILETUNE_BASE_FIXED6_TEXT_H_

#include <cstdint>
#include <cstring>

namespace tiletune {

// The most bytes WriteFixed6 writes: "9000000000000.000000".
inline constexpr size_t kLongestFixed6 = 20;

// Writes `value` at `at` as "%.6f" would and returns the end, or returns
// nullptr (writing nothing) when it lies outside [1e-7, 9e12) or the
// compiler has no 128-bit integers.
inline char* WriteFixed6(double value, char* at) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  if (!(value >= 1e-7 && value < 9e12)) return nullptr;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // value = mantissa * 2^-shift exactly (a normal double in this range),
  // so value * 10^6 = mantissa * 5^6 * 2^(6 - shift): below 2^67, and the
  // shift lies between 3 and 70.
  uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  int shift = 1075 - static_cast<int>(bits >> 52) - 6;
  Wide scaled = Wide{mantissa} * 15625;
  Wide kept = scaled >> shift;
  Wide rest = scaled - (kept << shift);
  Wide half = Wide{1} << (shift - 1);
  uint64_t units = static_cast<uint64_t>(kept);
  if (rest > half || (rest == half && (units & 1) != 0)) ++units;

  uint64_t whole = units / 1000000;
  uint32_t fraction = static_cast<uint32_t>(units % 1000000);
  char digits[13];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  size_t size = static_cast<size_t>(digits + sizeof digits - first);
  std::memcpy(at, first, size);
  at += size;
  *at = '.';
  for (int k = 6; k >= 1; --k) {
    at[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return at + 7;
#else
  (void)value;
  (void)at;
  return nullptr;
#endif
}

}  // namespace tiletune

#endif  // TILETUNE_BASE_FIXED6_TEXT_H_
