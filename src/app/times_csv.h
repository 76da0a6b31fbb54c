// The time of every tile as a CSV file (--times): a header row, then one
// row for every floor of the path from 1, in order. Angles and BPMs are
// written as a person writes them (six decimals at most, as --timeline
// writes its BPMs), durations (ms) and times reached (s, from floor 1)
// with six decimals always; a cell is empty where its value is unknown.
// The last column names what sets the row apart, words separated by
// spaces: "midspin" (it takes no time of its own), "pair" (a tile of a
// pair of the midspin pass: its duration after is unknown, the time after
// carries on from its duration before), "last" (no tile follows it),
// "bpm_unknown", and the types of the events that change a tile's time
// other than speed events ("Hold", "Pause"). Rows end with CR LF, as the
// other lists' do.
//
//   floor,travel,bpm_before,bpm_after,ms_before,ms_after,time_before,time_after,mark
//   1,180,100,150,600.000000,400.000000,0.000000,0.000000,
//   2,90,100,75,300.000000,400.000000,0.600000,0.400000,
#ifndef TILETUNE_APP_TIMES_CSV_H_
#define TILETUNE_APP_TIMES_CSV_H_

#include <string>

#include "io/byte_stream.h"
#include "io/line_writer.h"
#include "passes/tile_times.h"

namespace tiletune {

// The list row by row, for a caller that holds the times in its own form.
class TimesCsv {
 public:
  // Starts the list with its header row.
  explicit TimesCsv(ByteSink& sink);
  void Add(const TileTime& time);
  // Hands every row so far to the sink. Throws as the sink does.
  void Flush() { writer_.Flush(); }

 private:
  LineWriter writer_;
  std::string row_;
};

// Writes every row of `times` to `sink`. Throws as the sink does.
void WriteTimesCsv(const TileTimes& times, ByteSink& sink);

}  // namespace tiletune

#endif  // TILETUNE_APP_TIMES_CSV_H_
