// The benchmark's yardstick: the least work any reader of a level's
// structure does. It reads the level a block at a time, classifies every
// byte once (quotes, backslashes and brackets, and which lie inside
// strings, with the block marks of the level reader's stage one) and
// writes the block out: no lines, no keys, no passes. Its time over a plain
// copy's is the lowest figure a case that reads the whole level can reach
// on the machine it runs on.
//
//   classify_copy LEVEL OUTPUT  (OUTPUT is replaced when it is there)
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "io/block_reader.h"
#include "simd/block_marks.h"

int main(int argc, char** argv) {
  using namespace tiletune;
  if (argc != 3) {
    std::fprintf(stderr, "usage: classify_copy LEVEL OUTPUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::FILE* out = in == nullptr ? nullptr : std::fopen(argv[2], "wb");
  if (in == nullptr || out == nullptr) {
    std::perror(in == nullptr ? argv[1] : argv[2]);
    return 1;
  }
  // The tool's own block size, with the stdio buffers out of the way.
  constexpr size_t kBlock = BlockReader::kDefaultBlockSize;
  std::setvbuf(in, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, _IONBF, 0);
  auto buffer = std::make_unique<char[]>(kBlock + kMarkBlockSize);
  StringCarry carry;
  uint64_t outside_brackets = 0;
  size_t n;
  while ((n = std::fread(buffer.get(), 1, kBlock, in)) > 0) {
    std::memset(buffer.get() + n, 0, kMarkBlockSize);  // the last block's padding flags nothing
    for (size_t at = 0; at < n; at += kMarkBlockSize) {
      BlockMarks marks = MarkBlock(buffer.get() + at, ~uint64_t{0}, carry);
      outside_brackets += static_cast<uint64_t>(std::popcount(marks.brackets));
    }
    if (std::fwrite(buffer.get(), 1, n, out) != n) {
      std::perror(argv[2]);
      return 1;
    }
  }
  if (std::ferror(in) || std::fclose(out) != 0) {
    std::perror("classify_copy");
    return 1;
  }
  // Printed so that the work cannot be left out.
  std::printf("%llu brackets outside strings\n", static_cast<unsigned long long>(outside_brackets));
  return 0;
}
