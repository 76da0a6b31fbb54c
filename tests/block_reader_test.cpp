#include "io/block_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "string_streams.h"

namespace tiletune {
namespace {

using testing::StringSource;

// Reads all of `text`, keeping the last `kept` bytes of each refill, and
// checks that the kept bytes stay in front of the new ones.
TEST(BlockReaderTest, KeepsWhatIsAskedAndReadsBehindIt) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += static_cast<char>('a' + i % 26);
  for (size_t block : {1u, 3u, 64u, 1u << 20}) {
    for (size_t kept : {0u, 1u, 5u, 100u}) {
      StringSource source(text, 7);
      BlockReader reader(source, block);
      size_t offset = 0;  // offset in `text` of the reader's first byte
      size_t n;
      do {
        size_t size = reader.text().size();
        size_t keep = size - std::min(size, kept);
        n = reader.Refill(keep);
        offset += keep;
        EXPECT_EQ(reader.text(), std::string_view(text).substr(offset, reader.text().size()))
            << "block " << block << ", kept " << kept;
        EXPECT_LE(n, block);
      } while (n > 0);
      EXPECT_EQ(offset + reader.text().size(), text.size());
      EXPECT_EQ(reader.Refill(0), 0u);  // the end stays the end
    }
  }
}

// A stretch kept over many refills grows the buffer; dropping it lets the
// reader go on as before.
TEST(BlockReaderTest, GrowsForALongKeptStretch) {
  std::string text(100'000, 'x');
  StringSource source(text);
  BlockReader reader(source, 16);
  while (reader.Refill(0 /* keep all */) > 0) {
  }
  EXPECT_EQ(reader.text(), text);
  EXPECT_EQ(reader.Refill(text.size()), 0u);
  EXPECT_TRUE(reader.text().empty());
}

}  // namespace
}  // namespace tiletune
