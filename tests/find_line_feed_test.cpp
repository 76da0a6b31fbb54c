#include "scan/find_line_feed.h"

#include <gtest/gtest.h>

#include <string>

namespace tiletune {
namespace {

// A LF at every place of ranges around one and two steps of sixty-four
// bytes, searched from every start, and a LF just past the range's end
// that must not be found.
TEST(FindLineFeedTest, FindsTheFirstLineFeedInTheRange) {
  for (size_t length : {0u, 1u, 15u, 63u, 64u, 65u, 127u, 128u, 129u, 200u}) {
    for (size_t at = 0; at <= length; ++at) {  // at == length: none inside
      std::string text(length + 1, 'x');
      text[length] = '\n';  // the byte after the range
      if (at < length) text[at] = '\n';
      if (at + 5 < length) text[at + 5] = '\n';  // a later one
      for (size_t from = 0; from <= length; ++from) {
        const char* found = FindLineFeed(text.data() + from, text.data() + length);
        const char* expected = at < length && at >= from ? text.data() + at
                               : at + 5 < length && at + 5 >= from ? text.data() + at + 5
                                                                  : nullptr;
        ASSERT_EQ(found, expected) << "length " << length << ", LF at " << at << ", from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace tiletune
