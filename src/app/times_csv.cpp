/*
 * Turns tile times into CSV text, one row for each TileTime. The constructor writes the header, so
 * it precedes every row; Add then builds each row in one reused string and hands it to the writer.
 * Rows may wait in the writer, so a caller ends with Flush.
 */
#include "app/times_csv.h"

#include <string>

#include "io/line_writer.h"
#include "platform/number_text.h"

namespace tiletune {

namespace {

// Adds no comma: an unknown value leaves an empty cell and the later columns stay in place.
void AddFixed(std::string& row, const std::optional<double>& value) {
  if (!value) return;
  // Enough for any double in fixed notation.
  char text[400];
  char* end = FormatFixed6(*value, text, text + sizeof text);
  // A null end leaves the cell empty too.
  if (end != nullptr) row.append(text, end);
}

void AddPlain(std::string& row, const std::optional<double>& value) {
  if (value) row += PlainDecimal(*value);
}

void AddMarks(std::string& row, uint8_t marks) {
  // The row already holds earlier cells, so only growth past this length calls for a space:
  // kMidspin with kLastTile gives "midspin last".
  size_t start = row.size();
  auto add = [&](std::string_view word) {
    if (row.size() > start) row += ' ';
    row += word;
  };
  if (marks & TileTime::kMidspin) add("midspin");
  if (marks & TileTime::kPair) add("pair");
  if (marks & TileTime::kLastTile) add("last");
  if (marks & TileTime::kUnknownBpm) add("bpm_unknown");
  // Index i picks both the bit and its word.
  for (size_t i = 0; i < kOtherTimingEvents.size(); ++i) {
    if (marks & TileTime::OtherTiming(i)) add(kOtherTimingEvents[i]);
  }
}

}  // namespace

// Rows are short; the writer gathers many of them into one write.
TimesCsv::TimesCsv(ByteSink& sink) : writer_(sink, size_t{64} << 10) {
  writer_.WriteLine("floor,travel,bpm_before,bpm_after,ms_before,ms_after,time_before,time_after,mark");
}

void TimesCsv::Add(const TileTime& time) {
  // Assignment drops the previous row; the cells below must keep the header's order.
  row_ = std::to_string(time.floor);
  row_ += ',';
  AddPlain(row_, time.travel);
  row_ += ',';
  AddPlain(row_, time.bpm_before);
  row_ += ',';
  AddPlain(row_, time.bpm_after);
  row_ += ',';
  AddFixed(row_, time.ms_before);
  row_ += ',';
  AddFixed(row_, time.ms_after);
  row_ += ',';
  AddFixed(row_, time.reached_before);
  row_ += ',';
  AddFixed(row_, time.reached_after);
  row_ += ',';
  AddMarks(row_, time.marks);
  writer_.WriteLine(row_);
}

void WriteTimesCsv(const TileTimes& times, ByteSink& sink) {
  TimesCsv csv(sink);
  times.ForEach([&](const TileTime& time) { csv.Add(time); });
  csv.Flush();
}

}  // namespace tiletune
