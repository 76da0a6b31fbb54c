// The list of changes as a CSV file (--changes): a header row, then one row
// per event the pass moved or inserted, in the order of the output. Fields
// are quoted as RFC 4180 asks, rows end with CR LF, and the text is UTF-8
// (a byte of the level's that is not becomes U+FFFD), so any spreadsheet or
// CSV reader takes it as it is.
//
//   change,floor,new_floor,type,value,circle,restore
//   moved,5,6,Twirl,,,
//   inserted,6,,Multiplier,0.05,,
//   inserted,2,,Bpm,150.000000,1,
//   inserted,9,,Bpm,135.000000,1,restore
#ifndef TILETUNE_APP_CHANGES_CSV_H_
#define TILETUNE_APP_CHANGES_CSV_H_

#include <string>
#include <string_view>

#include "io/byte_stream.h"
#include "io/line_writer.h"
#include "passes/level_change.h"

namespace tiletune {

class ChangesCsv : public ChangeListener {
 public:
  // Starts the list with its header row.
  explicit ChangesCsv(ByteSink& sink);

  void OnChange(const LevelChange& change) override;
  // Hands every row so far to the sink; call it before the sink is
  // committed. Throws as the sink does.
  void Flush() { writer_.Flush(); }

 private:
  // Appends `field` to row_, quoted when it holds a comma, a quote or a
  // line end.
  void AddField(std::string_view field);
  // A field of text taken from the level, made valid UTF-8 and safe for a
  // spreadsheet.
  void AddTextField(std::string_view level_text);

  LineWriter writer_;
  std::string row_;
};

}  // namespace tiletune

#endif  // TILETUNE_APP_CHANGES_CSV_H_
