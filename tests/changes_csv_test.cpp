#include "app/changes_csv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "string_streams.h"

namespace tiletune {
namespace {

using Kind = LevelChange::Kind;

constexpr char kHeader[] = "change,floor,new_floor,type,value,circle,restore\r\n";

std::string Csv(std::initializer_list<LevelChange> changes) {
  testing::StringSink sink;
  ChangesCsv csv(sink);
  for (const auto& change : changes) csv.OnChange(change);
  csv.Flush();
  return sink.text();
}

// Every row has the header's seven fields, an empty last one where there
// is no marker.
TEST(ChangesCsvTest, HeaderAndOneRowPerChange) {
  EXPECT_EQ(Csv({}), kHeader);
  EXPECT_EQ(Csv({
                {Kind::kMoved, 5, 6, "Twirl", "", 0},
                {Kind::kMoved, 2147483646, 2147483647, "", "", 0},  // an event without "eventType"
                {Kind::kInserted, 6, 6, "Multiplier", "0.05", 0},
                {Kind::kInserted, 7, 7, "Multiplier", "20", 0},
                {Kind::kInserted, 0, 0, "Bpm", "150.000000", 1},
                {Kind::kInserted, 12, 12, "Bpm", "1e+300", 40000},
                {Kind::kInserted, 13, 13, "Bpm", "135.000000", 1, /*restore=*/true},
            }),
            std::string(kHeader) +
                "moved,5,6,Twirl,,,\r\n"
                "moved,2147483646,2147483647,,,,\r\n"
                "inserted,6,,Multiplier,0.05,,\r\n"
                "inserted,7,,Multiplier,20,,\r\n"
                "inserted,0,,Bpm,150.000000,1,\r\n"
                "inserted,12,,Bpm,1e+300,40000,\r\n"
                "inserted,13,,Bpm,135.000000,1,restore\r\n");
}

// An event type is whatever the level wrote between the quotes, so it may
// hold anything a CSV reader must be told about.
TEST(ChangesCsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string_view type;
    std::string field;
  };
  const Case cases[] = {
      {"MoveCamera", "MoveCamera"},
      {"a,b", "\"a,b\""},
      {"say \\\"hi\\\"", "\"say \\\"\"hi\\\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" padded ", " padded "},
      {"회전", "회전"},
      // What a spreadsheet would run as a formula is shown as text.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tTab", "\"'\tTab\""},
      {"\rCr", "\"'\rCr\""},
      {"a=b", "a=b"},
      // The file is UTF-8: each byte that is not part of a character is
      // shown as U+FFFD, the replacement character.
      {"Tw\xFFirl", "Tw\xEF\xBF\xBDirl"},
      {"\xC3", "\xEF\xBF\xBD"},                                // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // an overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},                 // four bytes, whole
      {"=\x80", "\"'=\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Csv({{Kind::kMoved, 1, 2, c.type, "", 0}}), std::string(kHeader) + "moved,1,2," + c.field + ",,,\r\n")
        << c.type;
  }
}

TEST(ChangesCsvTest, ManyRowsReachTheSinkWhole) {
  testing::StringSink sink;
  ChangesCsv csv(sink);
  for (int32_t floor = 1; floor <= 20000; ++floor) csv.OnChange({Kind::kInserted, floor, floor, "Bpm", "90", 1});
  csv.Flush();
  const std::string& text = sink.text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20001);
  EXPECT_TRUE(text.ends_with("inserted,20000,,Bpm,90,1,\r\n"));
}

}  // namespace
}  // namespace tiletune
