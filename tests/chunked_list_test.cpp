/*
 * Checks a chunked list against a std::vector that receives the same values. Both are filled by
 * single and bulk appends, then compared by iterator, by chunk and after sorting.
 */
#include "base/chunked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace tiletune {
namespace {

// Values added one by one and in runs of every length read back in order,
// by place, by chunk and through the standard algorithms, across the
// chunks' borders.
TEST(ChunkedListTest, KeepsOrderAcrossChunks) {
  constexpr size_t kChunk = ChunkedList<int>::kChunkSize;
  // Lengths just below, at and above one chunk, and three chunks long, put the borders at
  // different places within a run.
  for (size_t run : {size_t{1}, size_t{7}, kChunk - 1, kChunk, kChunk + 3, 3 * kChunk}) {
    ChunkedList<int> list;
    std::vector<int> expected;
    // This single value shifts the first run by one, so a run of exactly kChunk cannot fill the
    // first chunk alone.
    list.push_back(-1);
    expected.push_back(-1);
    std::vector<int> values(run);
    std::iota(values.begin(), values.end(), 0);
    for (int round = 0; round < 3; ++round) {
      list.append(values);
      expected.insert(expected.end(), values.begin(), values.end());
      list.push_back(round);
      expected.push_back(round);
    }
    ASSERT_EQ(list.size(), expected.size()) << run;
    EXPECT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end())) << run;
    std::vector<int> by_chunk;
    for (size_t k = 0; k < list.chunk_count(); ++k) by_chunk.insert(by_chunk.end(), list.chunk(k).begin(), list.chunk(k).end());
    EXPECT_EQ(by_chunk, expected) << run;
    EXPECT_EQ(list.back(), 2);
    std::sort(list.begin(), list.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end())) << run;
    // The search needs the sorted order made above. For a run of 7 the answer is 19: the -1, three
    // times 0 to 4, and the rounds 0, 1 and 2.
    auto at = std::partition_point(list.begin(), list.end(), [](int v) { return v < 5; });
    EXPECT_EQ(at - list.begin(), std::partition_point(expected.begin(), expected.end(), [](int v) { return v < 5; }) -
                                     expected.begin());
  }
}

}  // namespace
}  // namespace tiletune
