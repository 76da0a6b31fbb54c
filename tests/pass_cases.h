// Worked examples of both passes: a level, the answers after the file name,
// and the exact output file. The in-memory tests and the end-to-end tests of
// the built binary run the same tables.
#ifndef TILETUNE_TESTS_PASS_CASES_H_
#define TILETUNE_TESTS_PASS_CASES_H_

#include <string>
#include <vector>

#include "level_text.h"

namespace tiletune::testing {

// Pairs whole level files with the answers typed for them and the exact bytes the tool must write.
// Small builders make single event lines, which go into the input level, the expected file or
// both; EditCase wraps them into a full case, and two accessor functions hand out the finished
// tables. The answers are one string with a newline after each, starting with 1 for the midspin
// pass or 2 for the speed pass. Expected files use CR LF even where the level uses plain newlines,
// so Crlf is applied last, after the insertions.
struct PassCase {
  // The pointer is kept, not the text, so it must outlive the static tables; string literals do.
  const char* name;
  std::string level;
  std::string answers;   // the pass choice, then any circle answers
  std::string expected;  // the output file
};

// Event lines the passes write, and events the tests feed them.
inline std::string SlowLine(int floor) {
  // Spacing counts, since the output is compared as text: this line closes with "0.05}," while
  // FastLine closes with "20 },". The two multipliers cancel out, 0.05 * 20 = 1, so the speed
  // after the pair is what it was before.
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"beatsPerMinute\": 100, "
         "\"bpmMultiplier\": 0.05},";
}
inline std::string FastLine(int floor) {
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", \"beatsPerMinute\": 100, "
         "\"bpmMultiplier\": 20 },";
}
// The tempo is passed as text so that a case fixes its digits: the tables spell out six decimals,
// as in "128.500000".
inline std::string BpmLine(int floor, const std::string& bpm) {
  return "\t\t{ \"floor\": " + std::to_string(floor) +
         ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": " + bpm +
         ", \"bpmMultiplier\": 1},";
}
// An event with "an" after its floor number.
inline std::string CameraLine(const std::string& floor) {
  // The floor is text, not an int, so that cases can hold "05", "0099" or no number at all.
  return "\t\t{ \"floor\": " + floor + ", \"eventType\": \"MoveCamera\", \"angleOffset\": 0 },";
}
inline std::string TwirlLine(int floor) {
  return "\t\t{ \"floor\": " + std::to_string(floor) + ", \"eventType\": \"Twirl\" },";
}

// A level whose actions become `expected_actions` with `inserted` in front
// of the closing line.
inline PassCase EditCase(const char* name, const std::string& path, const std::vector<std::string>& actions,
                         const std::string& answers, const std::vector<std::string>& expected_actions,
                         const std::vector<std::string>& inserted) {
  // Both levels are built from the same path, so a case can differ only in its actions, the
  // inserted lines and the line ends.
  return {name, MakeLevel(path, actions), answers,
          Crlf(InsertBeforeClosing(MakeLevel(path, expected_actions), inserted))};
}

// `level` with a second array after the actions section, holding `lines`.
inline std::string WithSecondArray(const std::string& level, const std::vector<std::string>& lines) {
  // The comma opens the new member on its own line, which leaves the closing line of the actions
  // section untouched.
  std::string array = "\t,\"decorations\":\n\t[\n";
  for (const auto& line : lines) array += line + "\n";
  // The cut falls two characters before the end, room for a closing brace and a bare newline. Call
  // this before Crlf, as the tables do: with CR LF those two characters would be the line end
  // itself, and the array would land behind the brace.
  return level.substr(0, level.size() - 2) + array + "\t]\n" + level.substr(level.size() - 2);
}

inline const std::vector<PassCase>& MidspinCases() {
  auto S = SlowLine;
  auto F = FastLine;
  auto C = CameraLine;
  // Floors count from 0 along the path, and a '!' at index i yields a slow line on floor i and a
  // fast one on floor i + 1. In "RR!R!R" the marks stand at 2 and 4, giving S(2), F(3), S(4),
  // F(5). A camera event on a midspin floor moves up by one, once only: in "RR!!R" the event on 2
  // stops at 3, although 3 is a midspin too.
  static const std::vector<PassCase> cases = {
      EditCase("pairs in path order", "RR!R!R", {}, "1\n", {}, {S(2), F(3), S(4), F(5)}),
      EditCase("consecutive midspins", "R!!R", {}, "1\n", {}, {S(1), F(2), S(2), F(3)}),
      EditCase("every line is raised at most once", "RR!!R", {C("2"), C("3")}, "1\n", {C("3"), C("4")},
               {S(2), F(3), S(3), F(4)}),
      EditCase("an before the floor's comma moves nothing", "RR!R",
               {"\t\t{ \"plan\": 1, \"floor\": 2, \"eventType\": \"Twirl\" },"}, "1\n",
               {"\t\t{ \"plan\": 1, \"floor\": 2, \"eventType\": \"Twirl\" },"}, {S(2), F(3)}),
      EditCase("only the floor before a midspin", "RR!R", {C("1"), C("3")}, "1\n", {C("1"), C("3")},
               {S(2), F(3)}),
      EditCase("the number grows by a digit", "RRRRRRRRR!R", {C("9")}, "1\n", {C("10")}, {S(9), F(10)}),
      EditCase("leading zeros keep the width", "RRRRR!", {C("05"), C("0099")}, "1\n", {C("06"), C("0099")},
               {S(5), F(6)}),
      EditCase("a path that begins with a midspin", "!RR", {C("0")}, "1\n", {C("1")}, {S(0), F(1)}),
      EditCase("an empty floor number is left alone", "!R", {C("")}, "1\n", {C("")}, {S(0), F(1)}),
      EditCase("a line without a floor field is left alone", "R!", {"\t\t{ \"angle\": 1 },"}, "1\n",
               {"\t\t{ \"angle\": 1 },"}, {S(1), F(2)}),
      EditCase("no midspins, nothing changes", "RULD", {C("1")}, "1\n", {C("1")}, {}),
      {"a later array is copied unchanged", WithSecondArray(MakeLevel("RR!R", {C("2")}), {C("2")}), "1\n",
       Crlf(WithSecondArray(InsertBeforeClosing(MakeLevel("RR!R", {C("3")}), {S(2), F(3)}), {C("2")}))},
      {"a crlf level with a line that grows", Crlf(MakeLevel("RRRRRRRRR!R", {C("9"), C("10")})), "1\n",
       Crlf(InsertBeforeClosing(MakeLevel("RRRRRRRRR!R", {C("10"), C("10")}), {S(9), F(10)}))},
  };
  return cases;
}

// The expected tempo is the circle's bpm times the swept angle over 180. Floor k turns from path
// letter k - 1 to letter k: in "RRURR" at 100, floor 2 goes from R to U, sweeps 90 and gets 50,
// while floor 3 goes from U to R, sweeps 270 and gets 150. A twirl turns a sweep into 360 minus it
// from its own floor on, so T(3) brings floor 3 down to 90.
inline const std::vector<PassCase>& SpeedCases() {
  auto B = BpmLine;
  auto T = TwirlLine;
  // The answers here leave out the pass choice: first the number of circles, then start floor, end
  // floor and bpm for each one.
  auto circle = [](const char* name, const std::string& path, const std::vector<std::string>& actions,
                   const std::string& answers, const std::vector<std::string>& inserted) {
    // The same actions serve as input and expectation, because this pass only adds lines and
    // leaves existing events as they are.
    return EditCase(name, path, actions, "2\n" + answers, actions, inserted);
  };
  // Within a circle a floor gets a line only when its tempo differs from the one before: "RLRR"
  // has 200 on floor 1 and nothing on floor 2, which is also 200. The comparison is made before
  // rounding to six decimals, so the seven-tile case repeats 71.428571 on floors 5 and 7. A new
  // circle writes its first floor even at an unchanged tempo, as floor 5 does in "R55R55RR".
  static const std::vector<PassCase> cases = {
      circle("straight, left and right turns", "RRURR", {}, "1\n1\n4\n100\n",
             {B(1, "100.000000"), B(2, "50.000000"), B(3, "150.000000"), B(4, "100.000000")}),
      circle("a reversal makes floor 3 sweep 90 like floor 2", "RRURR", {T(3)}, "1\n1\n4\n100\n",
             {B(1, "100.000000"), B(2, "50.000000"), B(4, "100.000000")}),
      circle("circle bpm 120", "RUUR", {}, "1\n1\n3\n120\n",
             {B(1, "60.000000"), B(2, "120.000000"), B(3, "180.000000")}),
      circle("exact reversal sweeps 360", "RLRR", {}, "1\n1\n3\n100\n", {B(1, "200.000000"), B(3, "100.000000")}),
      circle("turning down", "RDRR", {}, "1\n1\n3\n100\n",
             {B(1, "150.000000"), B(2, "50.000000"), B(3, "100.000000")}),
      circle("odd midspin run swaps straight to 360", "R!RRR", {}, "1\n1\n3\n100\n",
             {B(1, "200.000000"), B(3, "100.000000")}),
      circle("even midspin run keeps the ordinary rules", "R!!RRR", {}, "1\n1\n4\n100\n", {B(1, "100.000000")}),
      circle("five tiles", "R5555RR", {}, "1\n1\n6\n100\n", {B(1, "60.000000"), B(6, "100.000000")}),
      circle("seven tiles differ in the last bits", "R7777777RR", {}, "1\n1\n9\n100\n",
             {B(1, "71.428571"), B(5, "71.428571"), B(7, "71.428571"), B(8, "100.000000"),
              B(9, "100.000000")}),
      // Floor 8's headings lie a rounding error short of a reversal.
      circle("a reversal the headings miss by a rounding error", "D8888888U", {}, "1\n1\n8\n100\n",
             {B(1, "128.571429"), B(4, "128.571429"), B(5, "128.571429"), B(7, "128.571429"),
              B(8, "200.000000")}),
      circle("the same, counter-clockwise after the letters", "N87JTU", {T(1)}, "1\n1\n3\n100\n",
             {B(1, "71.428571"), B(2, "128.571429"), B(3, "200.000000")}),
      circle("counters carry from circle to circle", "R55R55RR", {}, "2\n1\n2\n100\n5\n6\n100\n",
             {B(1, "60.000000"), B(5, "60.000000"), B(6, "20.000000")}),
      circle("the same circle alone", "R55R55RR", {}, "1\n5\n6\n100\n", {B(5, "60.000000"), B(6, "180.000000")}),
      circle("a circle starting on a midspin keeps the last headings", "RU!RRR", {}, "2\n1\n2\n100\n3\n4\n100\n",
             {B(1, "50.000000"), B(3, "150.000000"), B(4, "100.000000")}),
      circle("a first circle starting on a midspin starts from heading 0", "R!RR", {}, "1\n2\n3\n100\n",
             {B(2, "100.000000")}),
      circle("a decimal bpm", "RRURR", {}, "1\n1\n4\n128.5\n",
             {B(1, "128.500000"), B(2, "64.250000"), B(3, "192.750000"), B(4, "128.500000")}),
      circle("decimal bpms as typed", "RRUR", {}, "3\n1\n1\n150.\n2\n2\n.5\n3\n3\n+7\n",
             {B(1, "150.000000"), B(2, "0.250000"), B(3, "10.500000")}),
      circle("end below start writes nothing", "RRURR", {}, "1\n4\n2\n100\n", {}),
      circle("no circles", "RRURR", {}, "0\n", {}),
      circle("a letter the table lacks keeps the heading", "RXUR", {}, "1\n1\n3\n100\n",
             {B(1, "100.000000"), B(2, "50.000000"), B(3, "150.000000")}),
      circle("reversal on floor 1", "RRURR", {T(1)}, "1\n1\n4\n100\n",
             {B(1, "100.000000"), B(2, "150.000000"), B(3, "50.000000"), B(4, "100.000000")}),
      // The later array is not the actions: its reversal does not count and
      // the questions are asked once.
      {"a later array is copied unchanged and asks nothing", WithSecondArray(MakeLevel("RRURR", {}), {T(2)}),
       "2\n1\n1\n4\n100\n",
       Crlf(WithSecondArray(InsertBeforeClosing(MakeLevel("RRURR", {}), {B(1, "100.000000"), B(2, "50.000000"),
                                                                        B(3, "150.000000"), B(4, "100.000000")}),
                            {T(2)}))},
  };
  // The table is built on the first call and lives until the program ends, so callers may hold on
  // to references into it.
  return cases;
}

}  // namespace tiletune::testing

#endif  // TILETUNE_TESTS_PASS_CASES_H_
