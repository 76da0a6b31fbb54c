#include "app/changes_csv.h"

namespace tiletune {

namespace {

// Rows are short; the writer gathers many of them into one write.
constexpr size_t kBufferSize = size_t{64} << 10;

// How many bytes of well-formed UTF-8 start `text` as one character: 0 when
// its first byte begins none (a stray continuation byte, an overlong form,
// a surrogate, beyond U+10FFFF, or cut short).
size_t Utf8CharacterSize(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  if (first < 0x80) return 1;
  size_t size = first >= 0xC2 && first <= 0xDF ? 2 : first >= 0xE0 && first <= 0xEF ? 3
              : first >= 0xF0 && first <= 0xF4 ? 4 : 0;
  if (size == 0 || text.size() < size) return 0;
  // The second byte's range is narrower after some first bytes.
  unsigned char low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
  unsigned char high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return size;
}

// `text` with each byte that is not part of well-formed UTF-8 replaced by
// U+FFFD, the replacement character, as the file promises UTF-8.
std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    size_t size = Utf8CharacterSize(text);
    if (size == 0) {
      valid += "\xEF\xBF\xBD";
      size = 1;
    } else {
      valid.append(text.substr(0, size));
    }
    text.remove_prefix(size);
  }
  return valid;
}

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

void ChangesCsv::AddTextField(std::string_view level_text) {
  std::string text = ValidUtf8(level_text);
  // Text from the level that a spreadsheet would run as a formula gets a
  // leading apostrophe, inside quotes, as the usual guidance against CSV
  // injection asks; the spreadsheet shows the text, not its result.
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string::npos) {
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
