#include "scan/pair_lookahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tiletune {
namespace {

// Pairs at the start and end of lines, split by a line end, on the last
// line without a line end, on lines far apart and close together, read in
// pieces of every size so that the searches ahead meet every kind of refill.
TEST(PairLookaheadTest, AnswersAsASearchOfEachLineWould) {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    switch (i % 9) {
      case 0: text += "Tw at the start\r\n"; break;
      case 1: text += "at the end Tw\n"; break;
      case 2: text += "split T\r\nw over a line end\r\n"; break;
      case 3: text += "T\rw a lone CR between\n"; break;
      case 4: text += std::string(i * 7, 'x') + "TTww\r\n"; break;
      default: text += "nothing here but T and w apart\r\n"; break;
    }
  }
  text += "last Tw";
  for (size_t max_read : {1u, 3u, 17u, 256u, 1u << 20}) {
    for (size_t block : {4u, 64u, 1u << 20}) {
      StringSource source(text, max_read);
      LineReader reader(source, block);
      PairLookahead lookahead('T', 'w');
      Line line;
      int lines = 0;
      while (reader.Next(&line)) {
        bool expected = FindPair(line.text, 'T', 'w') != std::string_view::npos;
        ASSERT_EQ(lookahead.InLine(line), expected)
            << "line " << lines << " \"" << line.text << "\", reads of " << max_read << ", block " << block;
        ++lines;
      }
      EXPECT_EQ(lines, std::count(text.begin(), text.end(), '\n') + 1);
    }
  }
}

TEST(PairLookaheadTest, LinesOnTheirOwnAreSearchedAlone) {
  PairLookahead lookahead('T', 'w');
  std::string line = "xTw";
  EXPECT_TRUE(lookahead.InLine(Line::Alone(line)));
  line = "xxx";  // the same memory, other text
  EXPECT_FALSE(lookahead.InLine(Line::Alone(line)));
  EXPECT_TRUE(lookahead.InLine(Line::Alone("Tw")));
}

}  // namespace
}  // namespace tiletune
