#include "io/replay_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace tiletune {
namespace {

// Bytes in memory read a few at a time; like a file on disk when
// `rewinds`, like a pipe otherwise. Starts at `at`, as a file handed on
// after some of it was read.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string text, bool rewinds, size_t at) : text_(std::move(text)), rewinds_(rewinds), pos_(at) {}
  size_t Read(char* buffer, size_t size) override {
    size_t n = std::min({size, size_t{5}, text_.size() - pos_});
    std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Rewind() override {
    if (!rewinds_) return false;
    pos_ = 0;
    return true;
  }

 private:
  std::string text_;
  bool rewinds_;
  size_t pos_;
};

std::string ReadAll(ByteSource& source) {
  std::string all;
  char buffer[7];
  while (size_t n = source.Read(buffer, sizeof buffer)) all.append(buffer, n);
  return all;
}

// A look at the beginning, then the whole from its first byte: from the
// source itself when it can go back, else from what the look kept.
TEST(ReplaySourceTest, TheWholeComesAfterTheLook) {
  const std::string text = "{\"pathData\": \"RRRR\", \"actions\": []}";
  for (bool rewinds : {true, false}) {
    for (size_t look : {size_t{0}, size_t{3}, size_t{14}, text.size()}) {
      ReplaySource source(std::make_unique<MemorySource>(text, rewinds, 0));
      std::string seen(look, '\0');
      size_t got = 0;
      while (got < look) got += source.Read(seen.data() + got, look - got);
      EXPECT_EQ(seen, text.substr(0, look));
      ASSERT_TRUE(source.Rewind());
      EXPECT_EQ(ReadAll(source), text) << (rewinds ? "file" : "pipe") << ", a look at " << look;
    }
  }
  // A look longer than a piece of what is kept, from a pipe.
  std::string long_text(size_t{5} << 19, 'a');
  for (size_t k = 0; k < long_text.size(); k += 997) long_text[k] = static_cast<char>('0' + k % 10);
  ReplaySource pipe(std::make_unique<MemorySource>(long_text, false, 0));
  EXPECT_EQ(ReadAll(pipe), long_text);
  ASSERT_TRUE(pipe.Rewind());
  EXPECT_EQ(ReadAll(pipe), long_text);

  // A file handed on part-read is read from its first byte, the look too.
  ReplaySource file(std::make_unique<MemorySource>(text, true, 10));
  char first = 0;
  ASSERT_EQ(file.Read(&first, 1), 1u);
  EXPECT_EQ(first, '{');
}

// Looks one after another, each from the first byte and each going
// further, then the whole: a pipe hands out what the looks kept and keeps
// what they read beyond it; a file goes back itself.
TEST(ReplaySourceTest, EachLookStartsAtTheFirstByte) {
  const std::string text = "{\"pathData\": \"RRRR\", \"actions\": [{\"floor\": 1}]}";
  for (bool rewinds : {true, false}) {
    ReplaySource source(std::make_unique<MemorySource>(text, rewinds, 0));
    for (size_t look : {size_t{4}, size_t{2}, size_t{20}, text.size()}) {
      std::string seen(look, '\0');
      size_t got = 0;
      while (got < look) got += source.Read(seen.data() + got, look - got);
      EXPECT_EQ(seen, text.substr(0, look)) << (rewinds ? "file" : "pipe") << ", a look at " << look;
      ASSERT_TRUE(source.LookAgain());
    }
    ASSERT_TRUE(source.Rewind());
    EXPECT_EQ(ReadAll(source), text) << (rewinds ? "file" : "pipe");
  }
  // Longer than a piece of what is kept.
  std::string long_text(size_t{3} << 20, 'b');
  for (size_t k = 0; k < long_text.size(); k += 991) long_text[k] = static_cast<char>('0' + k % 10);
  ReplaySource pipe(std::make_unique<MemorySource>(long_text.substr(0, long_text.size()), false, 0));
  std::string half(long_text.size() / 2, '\0');
  for (size_t got = 0; got < half.size();) got += pipe.Read(half.data() + got, half.size() - got);
  ASSERT_TRUE(pipe.LookAgain());
  EXPECT_EQ(ReadAll(pipe), long_text);
  ASSERT_TRUE(pipe.Rewind());
  EXPECT_EQ(ReadAll(pipe), long_text);
  EXPECT_FALSE(pipe.LookAgain());  // the look has ended
}

}  // namespace
}  // namespace tiletune
