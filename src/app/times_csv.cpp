#include "app/times_csv.h"

#include <string>

#include "io/line_writer.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

void AddFixed(std::string& row, const std::optional<double>& value) {
  if (!value) return;
  // Enough for any double in fixed notation.
  char text[400];
  char* end = FormatFixed6(*value, text, text + sizeof text);
  if (end != nullptr) row.append(text, end);
}

void AddPlain(std::string& row, const std::optional<double>& value) {
  if (value) row += PlainDecimal(*value);
}

void AddMarks(std::string& row, uint8_t marks) {
  size_t start = row.size();
  auto add = [&](std::string_view word) {
    if (row.size() > start) row += ' ';
    row += word;
  };
  if (marks & TileTime::kMidspin) add("midspin");
  if (marks & TileTime::kPair) add("pair");
  if (marks & TileTime::kLastTile) add("last");
  if (marks & TileTime::kUnknownBpm) add("bpm_unknown");
  for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
    if (marks & TileTime::OtherTiming(i)) add(kOtherTimingEvents[i]);
  }
}

}  // namespace

void WriteTimesCsv(const TileTimes& times, ByteSink& sink) {
  // Rows are short; the writer gathers many of them into one write.
  LineWriter writer(sink, size_t{64} << 10);
  writer.WriteLine("floor,travel,bpm_before,bpm_after,ms_before,ms_after,time_before,time_after,mark");
  std::string row;
  times.ForEach([&](const TileTime& time) {
    row = std::to_string(time.floor);
    row += ',';
    AddPlain(row, time.travel);
    row += ',';
    AddPlain(row, time.bpm_before);
    row += ',';
    AddPlain(row, time.bpm_after);
    row += ',';
    AddFixed(row, time.ms_before);
    row += ',';
    AddFixed(row, time.ms_after);
    row += ',';
    AddFixed(row, time.reached_before);
    row += ',';
    AddFixed(row, time.reached_after);
    row += ',';
    AddMarks(row, time.marks);
    writer.WriteLine(row);
  });
  writer.Flush();
}

}  // namespace tiletune
