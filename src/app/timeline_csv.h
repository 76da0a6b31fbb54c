// The level's speed by floor as a CSV file (--timeline): a header row, then
// one row for floor 0 and one for every floor where the BPM before or after
// the pass changes, each value as a person writes it (six decimals at
// most) and empty where it is unknown. Rows end with CR LF, as the list of
// changes's do.
//
//   floor,bpm_before,bpm_after
//   0,135,135
//   26,270,270
//   41,270,180
#ifndef TILETUNE_APP_TIMELINE_CSV_H_
#define TILETUNE_APP_TIMELINE_CSV_H_

#include "io/byte_stream.h"
#include "passes/speed_timeline.h"

namespace tiletune {

// Writes every row to `sink`. Throws as the sink does.
void WriteTimelineCsv(const SpeedTimeline& timeline, ByteSink& sink);

}  // namespace tiletune

#endif  // TILETUNE_APP_TIMELINE_CSV_H_
