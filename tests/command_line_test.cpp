/*
 * Feeds argument lists to ParseCommandLine and checks the action, run options and error text that
 * come back. Most tests keep a table of rows, each with its arguments and the expected result, and
 * one loop parses every row and compares field by field, streaming the printed arguments so that a
 * failure names its row. The language tests make single calls instead, some passing a starting
 * language as the second argument. The tests share no state, so rows and tests can be added or
 * reordered freely.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tiletune {
namespace {

using A = CommandLine::Action;
using Pass = RunOptions::Pass;

// A level name is optional here, so an empty line is still a run. After "--" a word with a leading
// dash is a name, as "-odd.adofai" shows, and a lone "-" is a name even without it. A later --help
// does not excuse a mistake: {"-x", "--help"} is a usage error.
TEST(CommandLineTest, ParsesFileHelpVersionAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    A action;
    // Compared for refused lines too: after "a.adofai" "b.adofai" no level may be set, not even
    // the first one.
    std::optional<std::string> level;
  };
  const Case cases[] = {
      {{}, A::kRun, std::nullopt},
      {{"level.adofai"}, A::kRun, "level.adofai"},
      {{"--help"}, A::kHelp, std::nullopt},
      {{"-h"}, A::kHelp, std::nullopt},
      {{"--version"}, A::kVersion, std::nullopt},
      {{"--", "-odd.adofai"}, A::kRun, "-odd.adofai"},
      {{"-"}, A::kRun, "-"},
      {{"--frobnicate"}, A::kUsageError, std::nullopt},
      {{"a.adofai", "b.adofai"}, A::kUsageError, std::nullopt},
      {{"-x", "--help"}, A::kUsageError, std::nullopt},
  };
  for (const auto& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.run.level_name, c.level) << ::testing::PrintToString(c.args);
    // Text and action must agree both ways: a usage error has a message, while a run, help and
    // version have none.
    EXPECT_EQ(line.error.empty(), c.action != A::kUsageError);
  }
}

// The answers as options, and every other option, accepted and refused. A
// refused line is a usage error (exit status 2) found before any file is
// read; what the level alone can refuse (floors outside its path, a BPM
// not above 0) is accepted here and refused by the run.
TEST(CommandLineTest, OptionLines) {
  struct Case {
    std::vector<std::string> args;
    int exit_status;  // 2: refused here; 0: handed to the run
    // Empty when the line leaves the pass open, as -n or --lang alone does. --circle settles it as
    // kSpeed even without --speed.
    std::optional<Pass> pass;
    std::vector<Circle> circles;
    // The defaults from here on let a row stop after its circles. Initialisation goes by position,
    // so a row with an output name must also fill in dry_run and changes before it.
    bool dry_run = false;
    std::optional<std::string> changes = std::nullopt;
    std::optional<std::string> output = std::nullopt;
  };
  // In FROM-TO@BPM a dash may separate or be a sign: "1--2@150" is 1 to -2 and "-1-5@150" is -1 to
  // 5, but "-8@150" holds a single tile and is refused. Tiles are whole numbers, and 2147483648,
  // one above the largest int32_t, is refused; the BPM may have a fraction but no exponent.
  // Repeating --speed is harmless, whereas a second --changes or -o is a mistake.
  const Case cases[] = {
      // Accepted.
      {{"--midspin", "l.adofai"}, 0, Pass::kMidspin, {}},
      {{"--speed", "l.adofai"}, 0, Pass::kSpeed, {}},
      {{"--speed", "--speed", "l.adofai"}, 0, Pass::kSpeed, {}},
      {{"--circle", "1-8@150", "l.adofai"}, 0, Pass::kSpeed, {{1, 8, 150}}},
      {{"l.adofai", "--circle=3-4@128.5", "--speed", "--circle", "1-2@.5"},
       0, Pass::kSpeed, {{3, 4, 128.5}, {1, 2, 0.5}}},
      {{"--circle", "+1-+8@+7", "l.adofai"}, 0, Pass::kSpeed, {{1, 8, 7}}},
      {{"--circle", "1--2@150", "l.adofai"}, 0, Pass::kSpeed, {{1, -2, 150}}},  // an empty circle
      {{"--circle", "-1-5@150", "l.adofai"}, 0, Pass::kSpeed, {{-1, 5, 150}}},  // the level refuses it
      {{"--circle", "0-99999@0", "l.adofai"}, 0, Pass::kSpeed, {{0, 99999, 0}}},  // so these too
      {{"-n", "l.adofai"}, 0, std::nullopt, {}, true},
      {{"--dry-run", "--speed", "l.adofai"}, 0, Pass::kSpeed, {}, true},
      {{"--changes", "c.csv", "--midspin", "l.adofai"}, 0, Pass::kMidspin, {}, false, "c.csv"},
      {{"--changes=c.csv", "l.adofai"}, 0, std::nullopt, {}, false, "c.csv"},
      {{"--midspin", "--", "--"}, 0, Pass::kMidspin, {}},  // a level named "--"
      {{"--output=o.adofai", "l.adofai"}, 0, std::nullopt, {}, false, std::nullopt, "o.adofai"},
      {{"--lang", "en", "l.adofai"}, 0, std::nullopt, {}},
      {{"--lang=ko"}, 0, std::nullopt, {}},
      {{"-o", "./-", "l.adofai"}, 0, std::nullopt, {}, false, std::nullopt, "./-"},
      // Refused.
      {{"-o", "-", "l.adofai"}, 2, std::nullopt, {}},  // not standard output, and no file named "-"
      {{"--speed"}, 2, std::nullopt, {}},  // nothing is asked, so not the file either
      {{"--circle", "1-8@150"}, 2, std::nullopt, {}},
      {{"--midspin"}, 2, std::nullopt, {}},
      {{"--midspin", "--speed", "l.adofai"}, 2, std::nullopt, {}},
      {{"--speed", "--midspin", "l.adofai"}, 2, std::nullopt, {}},
      {{"--midspin", "--circle", "1-8@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1-8@150", "--midspin", "l.adofai"}, 2, std::nullopt, {}},
      {{"--restore-bpm", "--midspin", "l.adofai"}, 2, std::nullopt, {}},
      {{"--midspin", "l.adofai", "--restore-bpm"}, 2, std::nullopt, {}},
      {{"--circle", "1-x@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1-8", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "-8@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1-8@", "l.adofai"}, 2, std::nullopt, {}},
      // Well formed: the BPM rule refuses it once the run starts.
      {{"--circle", "1-8@-150", "l.adofai"}, 0, Pass::kSpeed, {{1, 8, -150}}},
      {{"--circle", "1-8@1e2", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1-8@150@2", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1.5-8@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", "1-2147483648@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle", " 1-8@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circle=", "l.adofai"}, 2, std::nullopt, {}},
      {{"l.adofai", "--circle"}, 2, std::nullopt, {}},
      {{"--changes"}, 2, std::nullopt, {}},
      {{"--changes", "", "l.adofai"}, 2, std::nullopt, {}},
      {{"--changes", "a.csv", "--changes", "b.csv", "l.adofai"}, 2, std::nullopt, {}},
      {{"-o", ""}, 2, std::nullopt, {}},
      {{"--output="}, 2, std::nullopt, {}},
      {{"-o", "a", "-o", "b"}, 2, std::nullopt, {}},
      {{"--lang", "fr", "l.adofai"}, 2, std::nullopt, {}},
      {{"--lang", "EN", "l.adofai"}, 2, std::nullopt, {}},
      {{"l.adofai", "--lang"}, 2, std::nullopt, {}},
      {{"--dry-run=yes", "l.adofai"}, 2, std::nullopt, {}},
      {{"--circles", "1-8@150", "l.adofai"}, 2, std::nullopt, {}},
      {{"-o", "out", "--output-x"}, 2, std::nullopt, {}},
      {{"-nl.adofai"}, 2, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    CommandLine line = ParseCommandLine(c.args);
    // Help and version would also count as 0 here; the table has no row for either.
    EXPECT_EQ(line.action == A::kUsageError ? 2 : 0, c.exit_status) << shown << " " << line.error;
    if (c.exit_status == 2) {
      EXPECT_NE(line.error, "") << shown;
      // The options of a refused line are not compared, so the pass and circles written in those
      // rows have no effect.
      continue;
    }
    EXPECT_EQ(line.run.pass, c.pass) << shown;
    // Ends the test on a different count, because the loop below indexes both lists up to the
    // expected size and would read past the end of a shorter one.
    ASSERT_EQ(line.run.circles.size(), c.circles.size()) << shown;
    for (size_t i = 0; i < c.circles.size(); ++i) {
      EXPECT_EQ(line.run.circles[i].start_tile, c.circles[i].start_tile) << shown;
      EXPECT_EQ(line.run.circles[i].end_tile, c.circles[i].end_tile) << shown;
      // Exact equality suits these doubles: 128.5, 0.5 and the whole numbers in the table all have
      // exact binary forms.
      EXPECT_EQ(line.run.circles[i].bpm, c.circles[i].bpm) << shown;
    }
    EXPECT_EQ(line.run.dry_run, c.dry_run) << shown;
    EXPECT_EQ(line.run.changes_path, c.changes) << shown;
    EXPECT_EQ(line.run.output_path, c.output) << shown;
  }
}

// Both spellings, "--times t.csv" and "--times=t.csv", give the path. A missing value, an empty
// value or a second --times refuses the line.
TEST(CommandLineTest, TimesOption) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> times;  // nothing: refused
  };
  const Case cases[] = {
      {{"--times", "t.csv", "l.adofai"}, "t.csv"},
      {{"--speed", "--times=t.csv", "l.adofai"}, "t.csv"},
      {{"--times"}, std::nullopt},
      {{"--times=", "l.adofai"}, std::nullopt},
      {{"--times", "a.csv", "--times", "b.csv", "l.adofai"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    CommandLine line = ParseCommandLine(c.args);
    // One field holds both expectations: a row without a path must be refused and a row with one
    // must not. The path itself is compared only for accepted rows.
    EXPECT_EQ(line.action == A::kUsageError, !c.times) << shown << " " << line.error;
    if (c.times) {
      EXPECT_EQ(line.run.times_path, c.times) << shown;
    }
  }
}

// The language comes from the environment unless --lang says otherwise, and
// a mistake is told in the language the whole line asks for, even when
// --lang comes after it.
TEST(CommandLineTest, LanguageOfTheLineAndOfItsMistakes) {
  // With neither a second argument nor --lang the language is Korean; the next two lines show the
  // argument replacing that default and --lang overriding the argument.
  EXPECT_EQ(ParseCommandLine({}).run.language, Language::kKorean);
  EXPECT_EQ(ParseCommandLine({}, Language::kEnglish).run.language, Language::kEnglish);
  EXPECT_EQ(ParseCommandLine({"--lang", "ko"}, Language::kEnglish).run.language, Language::kKorean);
  // Unlike -o or --changes, --lang may be repeated, and the last one counts.
  EXPECT_EQ(ParseCommandLine({"--lang", "en", "--lang", "ko"}).run.language, Language::kKorean);

  CommandLine korean = ParseCommandLine({"--bogus"});
  EXPECT_EQ(korean.error, "알 수 없는 옵션 / unknown option: --bogus");
  // The unknown option stands before --lang en and is still told in English, so the wording cannot
  // be settled at the moment the mistake is met.
  CommandLine english = ParseCommandLine({"--bogus", "--lang", "en"});
  EXPECT_EQ(english.run.language, Language::kEnglish);
  EXPECT_EQ(english.error, "unknown option: --bogus");
  // The message quotes the whole value as typed, 1-x@150, not just the part that failed to parse.
  EXPECT_EQ(ParseCommandLine({"--circle", "1-x@150", "l"}, Language::kEnglish).error,
            "a circle is FROM-TO@BPM (e.g. 1-8@150): 1-x@150");
  EXPECT_EQ(ParseCommandLine({"--speed"}, Language::kEnglish).error, "--speed needs a level file name");
  // The first mistake is the one told.
  EXPECT_EQ(ParseCommandLine({"-o", "a", "-o", "b", "--zap"}, Language::kEnglish).error, "only one output: b");
  // A refused language leaves the one before it.
  CommandLine unknown = ParseCommandLine({"--lang", "fr"}, Language::kEnglish);
  EXPECT_EQ(unknown.run.language, Language::kEnglish);
  // The message itself is in the kept language, quotes the refused value and lists the accepted
  // ones.
  EXPECT_EQ(unknown.error, "unknown language: fr (en, ko)");
}

// A mistake names the options that were given, not those they imply.
TEST(CommandLineTest, MistakesNameTheOptionsGiven) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // --circle implies the speed pass, so a message built from the pass alone would mention --speed,
  // which the first two rows never contain. Those rows differ only in option order and expect the
  // same text; --speed is named in the third, where it was typed.
  const Case cases[] = {
      {{"--circle", "1-2@150", "--midspin", "l"}, "--circle is for the speed pass, not --midspin"},
      {{"--midspin", "--circle", "1-2@150", "l"}, "--circle is for the speed pass, not --midspin"},
      {{"--speed", "--midspin", "l"}, "--midspin and --speed exclude each other"},
      {{"--restore-bpm", "--midspin", "l"}, "--restore-bpm is for the speed pass, not --midspin"},
  };
  for (const auto& c : cases) {
    // The whole text is compared, so rewording a message means changing its row as well.
    EXPECT_EQ(ParseCommandLine(c.args, Language::kEnglish).error, c.error) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace tiletune
