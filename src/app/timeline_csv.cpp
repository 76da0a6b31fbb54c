#include "app/timeline_csv.h"

#include <string>

#include "io/line_writer.h"
#include "platform/number_text.h"

namespace tiletune {

void WriteTimelineCsv(const SpeedTimeline& timeline, ByteSink& sink) {
  // Rows are short; the writer gathers many of them into one write.
  LineWriter writer(sink, size_t{64} << 10);
  writer.WriteLine("floor,bpm_before,bpm_after");
  std::string row;
  timeline.ForEachPoint([&](const SpeedTimeline::Point& point) {
    row = std::to_string(point.floor);
    row += ',';
    if (point.before) row += PlainDecimal(*point.before);
    row += ',';
    if (point.after) row += PlainDecimal(*point.after);
    writer.WriteLine(row);
  });
  writer.Flush();
}

}  // namespace tiletune
