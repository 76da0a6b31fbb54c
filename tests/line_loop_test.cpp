#include "scan/line_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tiletune {
namespace {

using testing::Crlf;

// Logs every hook call, replaces action lines that hold "EDIT" (by a line
// of the same length when they hold "SAME"), and writes one line in front of
// every closing line.
class RecordingPass : public LevelPass {
 public:
  void OnStart() override { log.push_back("start"); }
  void OnCapture(std::string_view tiles) override { log.push_back("capture " + std::string(tiles)); }
  std::string_view OnActionLine(const Line& read, const LineScanner&) override {
    std::string_view line = read.text;
    log.push_back("action " + std::string(line));
    if (line.find("EDIT") == std::string_view::npos) return line;
    if (line.find("SAME") != std::string_view::npos) {
      edited_.assign(line.size(), '=');
    } else {
      edited_ = "edited";
    }
    return edited_;
  }
  void OnClosingLine(const LineScanner& scanner, LineWriter& out) override {
    log.push_back("closing, path " + scanner.path());
    out.WriteLine("inserted");
  }
  std::vector<std::string> log;

 private:
  std::string edited_;
};

std::string RunLoop(const std::string& level, RecordingPass& pass, size_t max_read = SIZE_MAX) {
  StringSource in(level, max_read);
  StringSink sink;
  LineWriter out(sink);
  RunLineLoop(in, pass, out);
  out.Flush();
  return sink.text();
}

TEST(LineLoopTest, CallsTheHooksAtTheirLines) {
  RecordingPass pass;
  std::string output = RunLoop(
      "{\n\"pathData\": \"RU\",\n\"actions\":\n[\n\t\t{ \"floor\": 1 },\n\t\tEDIT\n\t]\n}\n", pass);
  EXPECT_EQ(pass.log, (std::vector<std::string>{
                          "start", "capture RU", "action \t\t{ \"floor\": 1 },",
                          "action \t\tEDIT", "closing, path RU", "action }"}));
  EXPECT_EQ(output, Crlf("{\n\"pathData\": \"RU\",\n\"actions\":\n[\n\t\t{ \"floor\": 1 },\n"
                         "edited\ninserted\n\t]\n}\n"));
}

TEST(LineLoopTest, EditedAndInsertedLinesKeepTheLineEndRules) {
  RecordingPass pass;
  // The edited last line has no line end, so neither has its replacement.
  std::string output = RunLoop("\"pathData\": \"R\"\r\n\"ac\"\r\n[\r\n\t]\r\nEDIT", pass);
  EXPECT_EQ(output, "\"pathData\": \"R\"\r\n\"ac\"\r\n[\r\ninserted\r\n\t]\r\nedited");
}

// Unchanged lines go out straight from the read buffer, and edits of the
// same length are made in it; neither may outlive a refill of the buffer,
// however the input arrives.
TEST(LineLoopTest, OutputDoesNotDependOnHowTheInputArrives) {
  std::string level = "{\r\n\"pathData\": \"RU\",\r\n\"actions\":\r\n[\r\n";
  for (int i = 0; i < 50; ++i) {
    level += "\t\t{ \"floor\": " + std::to_string(i) + " },\r\n";
    if (i % 7 == 0) level += "\t\tEDIT SAME " + std::to_string(i) + "\r\n";
    if (i % 11 == 0) level += "\t\tEDIT longer " + std::to_string(i) + "\r\n";
    if (i % 13 == 0) level += "\t\tlf only\n";
    if (i % 17 == 0) level += "\t\tEDIT SAME lf\n";
  }
  level += "\t]\r\n}";
  std::string expected;
  for (size_t start = 0; start < level.size();) {
    size_t lf = level.find('\n', start);
    size_t end = lf == std::string::npos ? level.size() : lf;
    std::string line = level.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("EDIT") != std::string::npos) {
      line = line.find("SAME") != std::string::npos ? std::string(line.size(), '=') : "edited";
    }
    if (line == "\t]") expected += "inserted\r\n";
    expected += line + (lf == std::string::npos ? "" : "\r\n");
    start = lf == std::string::npos ? level.size() : lf + 1;
  }
  for (size_t max_read : {1u, 2u, 7u, 64u, 1000u, 1u << 30}) {
    RecordingPass pass;
    EXPECT_EQ(RunLoop(level, pass, max_read), expected) << "reads of " << max_read;
  }
}

TEST(LineLoopTest, ALongLineIsNeverSplit) {
  // Split at 99,999 characters, the tail of this event line would start with
  // "\t]" and pass for a closing line.
  std::string long_event = "\t\t{ \"floor\": 1, \"x\": \"" + std::string(99'999 - 22, 'a') + "\t]\" },";
  RecordingPass pass;
  RunLoop("\"pathData\": \"R\",\n\"ac\"\n[\n" + long_event + "\n", pass);
  ASSERT_EQ(pass.log.size(), 3u);
  EXPECT_EQ(pass.log[2], "action " + long_event);
}

TEST(LineLoopTest, CapturesAPathLongerThanOneHundredThousandTiles) {
  std::string tiles(150'000, 'R');
  RecordingPass pass;
  RunLoop("\"pathData\": \"" + tiles + "\",\n\"ac\"\n[\n\t]\n", pass);
  EXPECT_EQ(pass.log.back(), "closing, path " + tiles);
}

}  // namespace
}  // namespace tiletune
