#include "level/level_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "level/level_error.h"
#include "level/level_survey.h"
#include "level/member_index.h"
#include "level/path.h"
#include "level/path_reading.h"
#include "level_text.h"
#include "string_streams.h"

namespace tiletune {
namespace {

using testing::Crlf;

// Raises the floor of every member that holds "RAISE" and inserts
// `inserted` lines at the end of the actions array.
class MarkingPass : public LevelPass {
 public:
  explicit MarkingPass(int inserted = 1, std::string line = "\t\tINSERTED")
      : inserted_(inserted), line_(std::move(line)) {}
  void OnLetterTiles(std::string_view letters) override { tiles += letters; }
  void OnAngleTiles(std::span<const double> headings) override {
    angle_count += headings.size();
    angles.insert(angles.end(), headings.begin(), headings.end());
  }
  std::optional<int32_t> OnActionMember(const ActionMember& member) override {
    members.emplace_back(member.text);
    if (member.floor && member.text.find("RAISE") != std::string_view::npos) return *member.floor + 1;
    return std::nullopt;
  }
  void OnActionsEnd(EventLineSink& out) override {
    ++ends;
    for (int i = 0; i < inserted_; ++i) out.WriteEventLine(line_);
  }

  std::string tiles;
  size_t angle_count = 0;
  std::vector<double> angles;
  std::vector<std::string> members;
  int ends = 0;

 private:
  int inserted_;
  std::string line_;
};

std::string Copy(const std::string& level, MarkingPass& pass, size_t max_read = SIZE_MAX,
                 const LevelCopy::Limits& limits = {}) {
  testing::StringSource in(level, max_read);
  testing::StringSink sink;
  LineWriter out(sink);
  LevelCopy copy(pass, out, limits);
  copy.Run(in);
  out.Flush();
  return sink.text();
}

// Copies `level` as a run does: its path read first, the copy handed the
// tiles read then.
std::string CopyWithPathRead(const std::string& level, MarkingPass& pass, const LevelCopy::Limits& limits = {}) {
  testing::StringSource path_in(level);
  Path summary;
  ReadLevelPath(path_in, summary);
  PathTiles tiles = summary.TakeTiles();
  testing::StringSource in(level);
  testing::StringSink sink;
  LineWriter out(sink);
  LevelCopy(pass, out, limits).Run(in, &tiles);
  out.Flush();
  return sink.text();
}

// Block boundaries are where a streaming copy goes wrong: every level of
// these tests is copied in blocks of each of these sizes too.
constexpr size_t kBlockSizes[] = {1, 2, 3, 7, 64, BlockReader::kDefaultBlockSize};

// Copies `level` in blocks of every size with a fresh MarkingPass(inserted,
// line) and expects `expected` each time.
void ExpectCopyAtEveryBlockSize(const std::string& level, const std::string& expected, const std::string& name,
                                int inserted = 1, const std::string& line = "\t\tINSERTED") {
  for (size_t block : kBlockSizes) {
    MarkingPass pass(inserted, line);
    EXPECT_EQ(Copy(level, pass, SIZE_MAX, {.block_size = block}), expected) << name << ", blocks of " << block;
  }
}

TEST(LevelCopyTest, InsertsAtTheEndOfTheActionsWithTheCommaItNeeds) {
  struct Case {
    const char* name;
    std::string level;
    std::string expected;  // with LF line ends; CR LF in the output
  };
  const std::vector<Case> cases = {
      {"last member without a comma", "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 }\n\t]\n}\n",
       "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 },\n\t\tINSERTED\n\t]\n}\n"},
      {"last member with a comma", "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 },\n\t]\n}\n",
       "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 },\n\t\tINSERTED\n\t]\n}\n"},
      {"empty array", "{\n\t\"actions\":\n\t[\n\t]\n}\n", "{\n\t\"actions\":\n\t[\n\t\tINSERTED\n\t]\n}\n"},
      {"blank lines and trailing blanks before the bracket",
       "{\n\"actions\": [\n  {\"floor\": 1}  \n\n \t\n  ],\n}\n",
       "{\n\"actions\": [\n  {\"floor\": 1},  \n\n \t\n\t\tINSERTED\n  ],\n}\n"},
      {"an empty array on one line", "{\n  \"actions\": [],\n  \"decorations\": []\n}\n",
       "{\n  \"actions\": [\n\t\tINSERTED\n],\n  \"decorations\": []\n}\n"},
      {"a level on one line", "{\"actions\": [{\"floor\": 1}, {\"floor\": 2}], \"decorations\": [{\"floor\": 3}]}",
       "{\"actions\": [{\"floor\": 1}, {\"floor\": 2},\n\t\tINSERTED\n], \"decorations\": [{\"floor\": 3}]}"},
      {"a blank between the last member and the bracket", "{\"actions\": [{\"floor\": 1} ]}",
       "{\"actions\": [{\"floor\": 1}, \n\t\tINSERTED\n]}"},
      {"a comma before the bracket on its line", "{\"actions\": [{\"floor\": 1},]}",
       "{\"actions\": [{\"floor\": 1},\n\t\tINSERTED\n]}"},
      {"something other than a member last", "{\"actions\": [\n\t1\n\t]}", "{\"actions\": [\n\t1,\n\t\tINSERTED\n\t]}"},
      {"a stray brace closes the array", "{\"actions\": [\n\t{\"floor\": 1}\n\t}\n}",
       "{\"actions\": [\n\t{\"floor\": 1},\n\t\tINSERTED\n\t}\n}"},
  };
  for (const auto& c : cases) {
    MarkingPass pass;
    EXPECT_EQ(Copy(c.level, pass), Crlf(c.expected)) << c.name;
    EXPECT_EQ(pass.ends, 1) << c.name;
    ExpectCopyAtEveryBlockSize(c.level, Crlf(c.expected), c.name);
  }
}

// A strict JSON reader refuses a comma before a closing bracket: the last
// inserted line keeps its comma only where the array already had one.
TEST(LevelCopyTest, TheLastInsertedLineKeepsItsCommaOnlyAfterATrailingOne) {
  struct Case {
    const char* name;
    std::string level;
    std::string expected;  // with LF line ends; CR LF in the output
  };
  const std::string two = "\t\tI,\n\t\tI";
  const std::vector<Case> cases = {
      {"tab layout, no trailing comma", "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 }\n\t]\n}\n",
       "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 },\n" + two + "\n\t]\n}\n"},
      {"tab layout, trailing comma", "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 },\n\t]\n}\n",
       "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 },\n" + two + ",\n\t]\n}\n"},
      {"trailing comma, then blank lines", "{\n\"actions\": [\n  {\"floor\":1},\n\n  \n  ]\n}\n",
       "{\n\"actions\": [\n  {\"floor\":1},\n\n  \n" + two + ",\n  ]\n}\n"},
      {"two-space layout", "{\n  \"actions\": [\n    {\"floor\":1,\"eventType\":\"Twirl\"}\n  ]\n}\n",
       "{\n  \"actions\": [\n    {\"floor\":1,\"eventType\":\"Twirl\"},\n" + two + "\n  ]\n}\n"},
      {"an empty array over lines", "{\n\t\"actions\":\n\t[\n\t]\n}\n", "{\n\t\"actions\":\n\t[\n" + two + "\n\t]\n}\n"},
      {"an empty array on one line", "{\"actions\": []}", "{\"actions\": [\n" + two + "\n]}"},
      {"a level on one line", "{\"actions\": [{\"floor\": 1}]}", "{\"actions\": [{\"floor\": 1},\n" + two + "\n]}"},
      {"one line with a trailing comma", "{\"actions\": [{\"floor\": 1},]}",
       "{\"actions\": [{\"floor\": 1},\n" + two + ",\n]}"},
  };
  for (const auto& c : cases) ExpectCopyAtEveryBlockSize(c.level, Crlf(c.expected), c.name, 2, "\t\tI,");
}

TEST(LevelCopyTest, NothingInsertedChangesNothing) {
  for (const std::string level : {
           "{\n\t\"actions\":\n\t[\n\t\t{ \"floor\": 1 }\n\t]\n}\n",
           "{\"actions\": [{\"floor\": 1} ]}",
           "{\n  \"actions\": [],\n}",
       }) {
    ExpectCopyAtEveryBlockSize(level, Crlf(level), level, 0);
  }
}

TEST(LevelCopyTest, RaisesFloorsKeepingTheirWidth) {
  struct Case {
    const char* name;
    std::string level;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"one digit more", "{\"actions\": [{\"floor\": 9, \"x\": \"RAISE\"}]}",
       "{\"actions\": [{\"floor\": 10, \"x\": \"RAISE\"},\n\t\tINSERTED\n]}"},
      {"leading zeros", "{\"actions\": [\n{\"floor\": 05, \"x\": \"RAISE\"},\n{\"floor\":0099,\"RAISE\":1},\n]}",
       "{\"actions\": [\n{\"floor\": 06, \"x\": \"RAISE\"},\n{\"floor\":0100,\"RAISE\":1},\n\t\tINSERTED\n]}"},
      {"a member over several lines",
       "{\"actions\": [\n  {\n    \"floor\"\n    :\n    12,\n    \"eventType\": \"RAISE\"\n  }\n]}",
       "{\"actions\": [\n  {\n    \"floor\"\n    :\n    13,\n    \"eventType\": \"RAISE\"\n  },\n\t\tINSERTED\n]}"},
      {"members before and after a held one",
       "{\"actions\": [{\"floor\": 1, \"RAISE\": 1}, {\n\"floor\": 2, \"RAISE\": 1\n}, {\"floor\": 3, \"RAISE\": 1}]}",
       "{\"actions\": [{\"floor\": 2, \"RAISE\": 1}, {\n\"floor\": 3, \"RAISE\": 1\n}, {\"floor\": 4, \"RAISE\": 1},\n"
       "\t\tINSERTED\n]}"},
      {"the last member, raised, held for the comma it lacks",
       "{\"actions\": [\r\n\t{\"floor\": 7, \"RAISE\": 1}\r\n\t]\r\n}",
       "{\"actions\": [\n\t{\"floor\": 8, \"RAISE\": 1},\n\t\tINSERTED\n\t]\n}"},
      {"later arrays are left alone", "{\"actions\": [], \"decorations\": [{\"floor\": 1, \"RAISE\": 1}]}",
       "{\"actions\": [\n\t\tINSERTED\n], \"decorations\": [{\"floor\": 1, \"RAISE\": 1}]}"},
      {"an array that never closes raises its complete members",
       "{\"actions\": [\n{\"floor\": 1, \"RAISE\": 1},\n{\"floor\": 2, \"RAISE\": 1",
       "{\"actions\": [\n{\"floor\": 2, \"RAISE\": 1},\n{\"floor\": 2, \"RAISE\": 1"},
  };
  for (const auto& c : cases) ExpectCopyAtEveryBlockSize(c.level, Crlf(c.expected), c.name);
}

// A member's floor key read where it stands: first or later, with any
// blanks and line breaks around its colon. The floor is read the same way
// whether or not the key comes first on the member's first line.
TEST(LevelCopyTest, FloorKeysInEverySpacing) {
  struct Case {
    const char* member;
    const char* raised;  // nullptr: left as it is
  };
  const Case cases[] = {
      {"{\"floor\":1,\"RAISE\":1}", "{\"floor\":2,\"RAISE\":1}"},
      {"{ \"floor\" : 1, \"RAISE\": 1 }", "{ \"floor\" : 2, \"RAISE\": 1 }"},
      {"{\t\"floor\":\t1\t, \"RAISE\": 1}", "{\t\"floor\":\t2\t, \"RAISE\": 1}"},
      {"{\n\"floor\": 1, \"RAISE\": 1}", "{\n\"floor\": 2, \"RAISE\": 1}"},
      {"{ \"floor\"\n: 1, \"RAISE\": 1}", "{ \"floor\"\n: 2, \"RAISE\": 1}"},
      {"{ \"floor\":\n1, \"RAISE\": 1}", "{ \"floor\":\n2, \"RAISE\": 1}"},
      {"{ \"eventType\": \"RAISE\", \"floor\": 3 }", "{ \"eventType\": \"RAISE\", \"floor\": 4 }"},
      // Not a key without its colon: the next "floor" is the first key.
      {"{ \"floor\" 1, \"floor\": 4, \"RAISE\": 1}", "{ \"floor\" 1, \"floor\": 5, \"RAISE\": 1}"},
      {"{ \"floors\": 1, \"RAISE\": 1}", nullptr},
      {"{ \"Floor\": 1, \"RAISE\": 1}", nullptr},
      {"{ \"floor\": \"1\", \"floor\": 2, \"RAISE\": 1}", nullptr},
      {"{ \"floor\":\n\"1\", \"floor\": 2, \"RAISE\": 1}", nullptr},
      {"{ \"floor\": 1x, \"RAISE\": 1}", nullptr},
  };
  for (const auto& c : cases) {
    std::string level = std::string("{\"actions\": [\n") + c.member + "\n]}";
    std::string expected = std::string("{\"actions\": [\n") + (c.raised ? c.raised : c.member) + ",\n\t\tINSERTED\n]}";
    ExpectCopyAtEveryBlockSize(level, Crlf(expected), c.member);
  }
}

TEST(LevelCopyTest, HandsThePathToThePass) {
  MarkingPass letters;
  Copy("{\n\t\"pathData\": \"RU!L\", \n\t\"actions\": []\n}", letters);
  EXPECT_EQ(letters.tiles, "RU!L");
  MarkingPass angles;
  Copy("{\n\t\"angleData\": [0, 90,\n 999, 180], \n\t\"actions\": []\n}", angles);
  EXPECT_EQ(angles.angle_count, 4u);
}

// The tool reads the path before the copy: handed those tiles, the copy
// passes over the path, and the pass and the output are as if it had read
// it, wherever the blocks fall.
TEST(LevelCopyTest, APathReadBeforeIsPassedOver) {
  const std::vector<std::string> levels = {
      "{\n\t\"pathData\": \"RU!L\", \n\t\"actions\": [\n\t\t{ \"floor\": 2, \"RAISE\": 1 }\n\t]\n}",
      "{\r\n\t\"pathData\": \"RU\\\"R\r\nLL\nE\", \"x\": [], \"actions\": [{ \"floor\": 1 }]}",
      "{\"angleData\": [0, 90,\n 999, 180.5, -45, 3.201651E-06], \"actions\": [{ \"floor\": 3, \"RAISE\": 1 }]}",
      "{\"pathData\": \"\", \"actions\": []}",
      "{\"angleData\": [ ], \"actions\": [{ \"floor\": 0 }]}",
      "{\"settings\": {\"pathData\": \"X\"}, \"angleData\": [1,2], \"pathData\": \"RRRR\", \"actions\": []}",
  };
  for (const std::string& level : levels) {
    MarkingPass reading;
    const std::string expected = Copy(level, reading);
    for (size_t block : kBlockSizes) {
      testing::StringSource path_in(level);
      Path summary;
      ReadLevelPath(path_in, summary);
      PathTiles tiles = summary.TakeTiles();
      MarkingPass pass;
      testing::StringSource in(level);
      testing::StringSink sink;
      LineWriter out(sink);
      LevelCopy(pass, out, {.block_size = block}).Run(in, &tiles);
      out.Flush();
      EXPECT_EQ(sink.text(), expected) << level << ", blocks of " << block;
      EXPECT_EQ(pass.tiles, reading.tiles) << level;
      EXPECT_EQ(pass.angles, reading.angles) << level;
      EXPECT_EQ(pass.members, reading.members) << level;
      EXPECT_TRUE(tiles.letters.empty() && tiles.headings.empty()) << "taken";
    }
  }
}

// A pass that needs only the members on some floors is told of those (and
// of any member whose floor does not come first), at every block size; the
// copy is the same, and a member it is not told of is held, and refused
// when too long, as any other.
TEST(LevelCopyTest, APassToldOnlyTheMembersOnItsFloors) {
  // Raises the members on floor 2; told of every member unless `only_two`.
  class OnFloorTwo : public MarkingPass {
   public:
    explicit OnFloorTwo(bool only_two) : only_two_(only_two) {}
    const std::vector<uint8_t>* FloorsOfMembersNeeded() const override { return only_two_ ? &floors_ : nullptr; }
    std::optional<int32_t> OnActionMember(const ActionMember& member) override {
      members.emplace_back(member.text);
      if (member.floor == 2) return 3;
      return std::nullopt;
    }

   private:
    bool only_two_;
    std::vector<uint8_t> floors_ = {0, 0, 1};
  };
  const std::vector<std::string> needed = {"{ \"floor\": 2 }", "{\"floor\": 3}", "{ \"eventType\": \"Twirl\", \"floor\": 2 }"};
  const std::string level = "{\"pathData\": \"RRRR\", \"actions\": [\n{ \"floor\": 1 },\n" + needed[0] + ",\n" +
                            needed[1] + ",\n{ \"floor\": 9, \"x\": [{ \"floor\": 2 }] },\n" + needed[2] + "\n]}";
  for (size_t block : kBlockSizes) {
    OnFloorTwo every(false);
    OnFloorTwo only_two(true);
    EXPECT_EQ(CopyWithPathRead(level, only_two, {.block_size = block}), CopyWithPathRead(level, every, {.block_size = block})) << block;
    // Short blocks may leave a member unsettled, told: never the reverse.
    for (const std::string& member : needed) {
      EXPECT_NE(std::find(only_two.members.begin(), only_two.members.end(), member), only_two.members.end())
          << block << ": " << member;
    }
    if (block == BlockReader::kDefaultBlockSize) {
      EXPECT_EQ(only_two.members, needed);
    }
  }

  std::string long_member = "{\"pathData\": \"RR\", \"actions\": [{\"floor\": 1, \"x\": \"" + std::string(5000, 'a') + "\"}]}";
  OnFloorTwo refusing(true);
  try {
    CopyWithPathRead(long_member, refusing, {.block_size = 64, .longest_held = 4096});
    ADD_FAILURE() << "copied";
  } catch (const LevelError& error) {
    EXPECT_EQ(error.problem(), LevelProblem::kHeldTooLong);
  }
}

// The floors the tests below mark: 2 and 5.
const std::vector<uint8_t>& NearFloors() {
  static const std::vector<uint8_t> floors = {0, 0, 1, 0, 0, 1};
  return floors;
}

// Needs the members on floors 2 and 5 and raises those that hold "RAISE";
// given an index, the copy goes from one indexed member to the next.
class NearFloorsPass : public MarkingPass {
 public:
  explicit NearFloorsPass(const MemberIndex* index = nullptr) : index_(index) {}
  const std::vector<uint8_t>* FloorsOfMembersNeeded() const override { return &NearFloors(); }
  const MemberIndex* MembersNeeded() const override { return index_; }
  std::optional<int32_t> OnActionMember(const ActionMember& member) override {
    const std::vector<uint8_t>& floors = NearFloors();
    if (!member.floor || *member.floor >= static_cast<int32_t>(floors.size()) || floors[*member.floor] == 0) {
      return std::nullopt;  // told, but not one of the pass's
    }
    return MarkingPass::OnActionMember(member);
  }

 private:
  const MemberIndex* index_;
};

// A level whose actions array holds members of every shape the walk meets:
// the floor first or elsewhere or missing, strings holding brackets,
// quotes and backslashes, nested arrays and objects, values that are not
// objects, blanks and line ends of all kinds, a missing or trailing comma.
std::string RandomActionsLevel(std::mt19937& random) {
  auto pick = [&random](std::initializer_list<const char*> texts) {
    return std::string(texts.begin()[std::uniform_int_distribution<size_t>(0, texts.size() - 1)(random)]);
  };
  auto floor = [&random] { return std::to_string(std::uniform_int_distribution<int>(0, 7)(random)); };
  std::string level = pick({"{", "\xEF\xBB\xBF{\r\n", "{\n"}) + "\t\"pathData\": \"RR!RR!RR\", \"actions\":" +
                      pick({"[", "\r\n\t[\r\n", "\n[\n"});
  const int members = std::uniform_int_distribution<int>(0, 40)(random);
  for (int k = 0; k < members; ++k) {
    std::string member;
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0:
        member = "{ \"eventType\": \"Twirl\", \"floor\": " + floor() + " }";
        break;
      case 1:
        member = "{ \"floor\": " + floor() + ", \"x\": \"} ] { [ \\\" \\\\\", \"RAISE\": 1 }";
        break;
      case 2:
        member = "{ \"floor\": " + floor() + ", \"position\": [0, [1, { \"floor\": 2 }]], \"RAISE\": [] }";
        break;
      case 3:
        member = "{ \"x\": { \"floor\": 5 } }";
        break;
      case 4:
        member = pick({"7", "\"s{[\"", "[1, { \"floor\": 2, \"RAISE\": 1 }]", "true"});
        break;
      case 5:
        member = "{\n\t\"floor\":\r\n" + floor() + ",\n\"RAISE\": \"" + std::string(70, '{') + "\" }";
        break;
      case 6:
        member = "{ \"floor\": " + floor() + ", \"eventType\": \"SetSpeed\", \"RAISE\": 1 }";
        break;
      default:
        member = "{ \"floor\": " + floor() + pick({"", ", \"RAISE\": 1", ", \"eventType\": \"Twirl\""}) + " }";
        break;
    }
    level += pick({"\t\t", "", " ", "\n\n", std::string(100, ' ').c_str()}) + member;
    if (k + 1 < members) level += pick({",\n", ",\r\n", ", ", "\n"});
  }
  level += pick({"", ",", "\n", ",\r\n"}) + pick({"]", "\t]\r\n", "\n]"}) + ", \"decorations\": [{ \"floor\": 2 }]}" +
           pick({"", "\n", "\r\n"});
  return level;
}

// Following the look's index, the copy writes what walking every block
// writes, and tells the pass the same members of its floors, however the
// blocks split the level.
TEST(LevelCopyTest, FollowingTheLooksIndexCopiesAsWalkingEveryBlock) {
  std::mt19937 random(43);
  for (int round = 0; round < 300; ++round) {
    const std::string level = RandomActionsLevel(random);
    MarkingPass look;
    MemberIndex index;
    testing::StringSource look_in(level, 1 + round % 50);
    ASSERT_TRUE(SurveyActions(look_in, look, {}, &NearFloors(), &index)) << level;
    ASSERT_TRUE(index.usable());
    for (size_t block : kBlockSizes) {
      NearFloorsPass walking;
      NearFloorsPass following(&index);
      ASSERT_EQ(CopyWithPathRead(level, following, {.block_size = block}),
                CopyWithPathRead(level, walking, {.block_size = block})) << block << "\n" << level;
      auto raised = [](const NearFloorsPass& pass) {
        std::vector<std::string> members;
        for (const std::string& member : pass.members) {
          if (member.find("RAISE") != std::string::npos) members.push_back(member);
        }
        return members;
      };
      EXPECT_EQ(raised(following), raised(walking)) << block << "\n" << level;
    }
  }
}

// An index that does not fit the bytes the copy reads (the file changed
// after the look) is refused, never followed into the wrong bytes.
TEST(LevelCopyTest, RefusesAnIndexTheLevelNoLongerFits) {
  const std::string looked = "{\"pathData\": \"RR!RR\", \"actions\": [\n{ \"floor\": 2 },\n{ \"floor\": 5 }\n]}";
  MarkingPass look;
  MemberIndex index;
  testing::StringSource look_in(looked);
  ASSERT_TRUE(SurveyActions(look_in, look, {}, &NearFloors(), &index));
  ASSERT_EQ(index.members.size(), 2u);
  for (const std::string& changed : {
           std::string("{\"pathData\": \"RR!RR\", \"actions\": [\n{ \"floor\": 22 },\n{ \"floor\": 5 }\n]}"),
           std::string("{\"pathData\": \"RR!RR\", \"actions\": [\n{ \"floor\": 2 },\n{ \"floor\": 5 } \n]}"),
           std::string("{\"pathData\": \"RR!RR\", \"actions\": [{ \"floor\": 2 },\n{ \"floor\": 5 }\n]}"),
       }) {
    NearFloorsPass pass(&index);
    try {
      CopyWithPathRead(changed, pass);
      ADD_FAILURE() << "copied: " << changed;
    } catch (const LevelError& error) {
      EXPECT_EQ(error.problem(), LevelProblem::kChangedWhileRead) << changed;
    }
  }
}

// Beyond its bound the index gives up, and the copy walks every block.
TEST(LevelCopyTest, AnIndexOfTooManyMembersIsNotUsed) {
  MemberIndex index;
  index.actions_end = 10;
  for (size_t k = 0; k < MemberIndex::kMostMembers; ++k) index.Add(k);
  EXPECT_TRUE(index.usable());
  index.Add(MemberIndex::kMostMembers);
  EXPECT_FALSE(index.usable());
  EXPECT_TRUE(index.members.empty());
}

// Unchanged lines go out straight from the read buffer and held lines are
// copied; neither may depend on how the input arrives.
TEST(LevelCopyTest, OutputDoesNotDependOnHowTheInputArrives) {
  std::string level = "\xEF\xBB\xBF{\r\n\t\"pathData\": \"RU\",\r\n\t\"actions\":\r\n\t[\r\n";
  for (int i = 0; i < 60; ++i) {
    level += "\t\t{ \"floor\": " + std::to_string(i) + (i % 7 == 0 ? ", \"RAISE\": 1" : "") + " },\r\n";
    if (i % 11 == 0) level += "\t\t{\n\t\t\"floor\": " + std::to_string(i) + ",\r\n\"RAISE\": 2 },\n";
    if (i % 13 == 0) level += "\t\t{ \"floor\": 1 }\n";  // no comma: held until the next member
  }
  level += "\t\t{ \"floor\": 99 }\r\n\r\n\t]\r\n}";
  MarkingPass whole;
  std::string expected = Copy(level, whole);
  EXPECT_NE(expected.find("\t\t{ \"floor\": 99 },\r\n\r\n\t\tINSERTED\r\n\t]\r\n}"), std::string::npos);
  for (size_t max_read : {1u, 2u, 7u, 64u, 1000u}) {
    MarkingPass pass;
    EXPECT_EQ(Copy(level, pass, max_read), expected) << "reads of " << max_read;
  }
  ExpectCopyAtEveryBlockSize(level, expected, "mixed line ends");
}

TEST(LevelCopyTest, LongLinesAndLineEnds) {
  // Longer than the reader's block: a line is never split.
  std::string long_member = "{\"floor\": 1, \"x\": \"" + std::string(3 << 20, 'a') + "]\"}";
  MarkingPass pass;
  std::string out = Copy("{\"actions\": [\n" + long_member + "\n]}", pass);
  EXPECT_EQ(out, "{\"actions\": [\r\n" + long_member + ",\r\n\t\tINSERTED\r\n]}");
  ASSERT_EQ(pass.members.size(), 1u);
  EXPECT_EQ(pass.members[0], long_member);
  struct Case {
    const char* name;
    std::string level;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"bare LFs", "{\n\"actions\": [\n{\"floor\": 1}\n]\n}\n",
       "{\r\n\"actions\": [\r\n{\"floor\": 1},\r\n\t\tINSERTED\r\n]\r\n}\r\n"},
      {"a CR alone stays alone", "{\"a\": \"x\ry\",\r\r\n\"actions\": []}\r",
       "{\"a\": \"x\ry\",\r\r\n\"actions\": [\r\n\t\tINSERTED\r\n]}\r"},
      {"a raised floor before a bare LF", "{\"actions\": [{\"floor\":\r9\n, \"RAISE\": 1}]}",
       "{\"actions\": [{\"floor\":\r10\r\n, \"RAISE\": 1},\r\n\t\tINSERTED\r\n]}"},
      {"blank lines before the bracket", "{\"actions\": [\n  {\"floor\": 1}\n\n\n  ]}",
       "{\"actions\": [\r\n  {\"floor\": 1},\r\n\r\n\r\n\t\tINSERTED\r\n  ]}"},
      {"a path over lines", "{\"pathData\": \"RU\r\nL\nD\", \"actions\": [\n]}",
       "{\"pathData\": \"RU\r\nL\r\nD\", \"actions\": [\r\n\t\tINSERTED\r\n]}"},
  };
  for (const auto& c : cases) ExpectCopyAtEveryBlockSize(c.level, c.expected, c.name);
  for (size_t block : kBlockSizes) {
    MarkingPass path;
    Copy("{\"pathData\": \"RU\r\nL\nD\\\r\nE\", \"actions\": []}", path, SIZE_MAX, {.block_size = block});
    EXPECT_EQ(path.tiles, "RU\nL\nD\\\nE") << "blocks of " << block;
  }
}

// Memory must not grow with the file: a member is held only up to the
// limit, and nothing after the level is held at all.
TEST(LevelCopyTest, HoldsOnlyWhatMayChangeAndOnlyUpToTheLimit) {
  const LevelCopy::Limits small{.block_size = 64, .longest_held = 4096};
  std::string member = "{\"floor\": 1, \"x\": \"" + std::string(4000, 'a') + "\"}";
  MarkingPass fits;
  EXPECT_EQ(Copy("{\"actions\": [" + member + "]}", fits, SIZE_MAX, small),
            "{\"actions\": [" + member + ",\r\n\t\tINSERTED\r\n]}");

  struct Case {
    const char* name;
    std::string level;
    LevelProblem problem = LevelProblem::kHeldTooLong;
  };
  const std::vector<Case> refused = {
      {"a member past the limit", "{\"actions\": [{\"floor\": 1, \"x\": \"" + std::string(5000, 'a') + "\"}]}"},
      {"a member that never closes", "{\"actions\": [{\"floor\": 1, \"x\": [" + std::string(100000, '1') + "\n"},
      // Named as what they are, not as an event that never closes.
      {"blanks past the limit after the last member",
       "{\"actions\": [{\"floor\": 1}" + std::string(5000, ' ') + "]}", LevelProblem::kBlanksTooLong},
  };
  for (const auto& c : refused) {
    MarkingPass pass;
    try {
      Copy(c.level, pass, SIZE_MAX, small);
      ADD_FAILURE() << c.name << ": copied";
    } catch (const LevelError& error) {
      EXPECT_EQ(error.problem(), c.problem) << c.name;
    }
  }

  // Far more than the limit, on one line and after the level, in every
  // place but a member: copied through.
  std::string megabyte(1 << 20, 'x');
  const std::vector<Case> streamed = {
      {"after the closing brace", "{\"pathData\": \"RR\", \"actions\": []}" + megabyte + "{[\"\n" + megabyte},
      {"a long string in the settings", "{\"pathData\": \"RR\", \"settings\": {\"a\": \"" + megabyte +
                                            "\"}, \"actions\": [{\"floor\": 1}], \"d\": \"" + megabyte + "\"}"},
      {"a long path", "{\"pathData\": \"" + std::string(1 << 20, 'R') + "\", \"actions\": []}"},
      // Nothing can go in front of a line already ended.
      {"line feeds after a member's comma", "{\"actions\": [{\"floor\": 1}," + std::string(1 << 20, '\n') + "]}"},
      {"line feeds after the opening bracket", "{\"actions\": [" + std::string(1 << 20, '\n') + "{\"floor\": 1}]}"},
      {"many members on one line", "{\"actions\": [" + [] {
         std::string members;
         for (int i = 0; i < 20000; ++i) members += "{\"floor\": " + std::to_string(i) + ", \"RAISE\": 1}, ";
         return members;
       }() + "]}"},
  };
  for (const auto& c : streamed) {
    MarkingPass pass;
    std::string out = Copy(c.level, pass, SIZE_MAX, small);
    EXPECT_EQ(pass.ends, 1) << c.name;
    EXPECT_GT(out.size(), c.level.size()) << c.name;
  }
}

// Blanks held after a member (a comma may have to follow it) are looked at
// once each, not again with every block: in blocks of 64 bytes, 1 MiB of
// them took seconds to reach the limit when every block looked back over
// all of them (half a million times as many looks as bytes).
TEST(LevelCopyTest, HeldBlanksAreLookedAtOnce) {
  const std::string blanks(2 << 20, ' ');
  const std::string levels[] = {
      "{\"actions\": [{\"floor\": 1}" + blanks + "]}",                   // refused at the limit
      "{\"actions\": [{\"floor\": 1}," + std::string(1 << 19, ' ') + "]}",  // copied
  };
  for (const std::string& level : levels) {
    testing::StringSource in(level);
    testing::StringSink sink;
    LineWriter out(sink);
    MarkingPass pass;
    LevelCopy copy(pass, out, {.block_size = 64, .longest_held = 1 << 20});
    try {
      copy.Run(in);
    } catch (const LevelError& error) {
      EXPECT_EQ(error.problem(), LevelProblem::kBlanksTooLong);
    }
    EXPECT_GE(copy.bytes_looked_between_members(), size_t{1} << 19);  // the blanks were looked at
    EXPECT_LE(copy.bytes_looked_between_members(), level.size());
  }
}

}  // namespace
}  // namespace tiletune
