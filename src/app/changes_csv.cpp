#include "app/changes_csv.h"

namespace tiletune {

namespace {

// Rows are short; the writer gathers many of them into one write.
constexpr size_t kBufferSize = size_t{64} << 10;

}  // namespace

ChangesCsv::ChangesCsv(ByteSink& sink) : writer_(sink, kBufferSize) {
  writer_.WriteLine("change,floor,new_floor,type,value,circle,restore");
}

void ChangesCsv::OnChange(const LevelChange& change) {
  bool moved = change.kind == LevelChange::Kind::kMoved;
  row_.clear();
  row_ += moved ? "moved," : "inserted,";
  row_ += std::to_string(change.floor);
  row_ += ',';
  if (moved) row_ += std::to_string(change.new_floor);
  row_ += ',';
  AddTextField(change.type);
  row_ += ',';
  AddField(change.value);
  row_ += ',';
  if (change.circle != 0) row_ += std::to_string(change.circle);
  // Every row has as many fields as the header, the last one empty where
  // there is no marker: strict CSV readers refuse shorter rows.
  row_ += ',';
  if (change.restore) row_ += "restore";
  writer_.WriteLine(row_);
}

void ChangesCsv::AddTextField(std::string_view text) {
  // Text from the level that a spreadsheet would run as a formula gets a
  // leading apostrophe, inside quotes, as the usual guidance against CSV
  // injection asks; the spreadsheet shows the text, not its result.
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
    AddField(text);
    return;
  }
  row_ += "\"'";
  for (char c : text) {
    if (c == '"') row_ += '"';
    row_ += c;
  }
  row_ += '"';
}

void ChangesCsv::AddField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    row_ += field;
    return;
  }
  row_ += '"';
  for (char c : field) {
    if (c == '"') row_ += '"';
    row_ += c;
  }
  row_ += '"';
}

}  // namespace tiletune
