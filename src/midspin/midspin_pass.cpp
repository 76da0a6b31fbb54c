#include "midspin/midspin_pass.h"

#include "scan/floor_field.h"

#include <charconv>

namespace tiletune {

namespace {

void AppendMultiplierLine(std::string* text, int32_t floor, std::string_view tail) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, floor).ptr;
  text->append("\t\t{ \"floor\": ");
  text->append(digits, end);
  text->append(", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", "
               "\"beatsPerMinute\": 100, \"bpmMultiplier\": ");
  text->append(tail);
}

}  // namespace

void MidspinPass::OnCapture(std::string_view tiles) {
  for (char tile : tiles) {
    ++tab_idx;
    if (tile != '!') continue;
    tab.push_back(tab_idx);
    if (is_midspin_.size() <= static_cast<size_t>(tab_idx)) is_midspin_.resize(tab_idx + size_t{1});
    is_midspin_[tab_idx] = true;
  }
}

std::string_view MidspinPass::MoveOntoMidspin(std::string_view line, const FloorField& field) {
  if (FindPair(line, 'a', 'n', field.number_end + 1) == std::string_view::npos) return line;

  // The raised number keeps the old one's width, so 05 becomes 06; it only
  // grows when it needs one more digit.
  char digits[16];
  auto digits_end = std::to_chars(digits, digits + sizeof digits, field.value + 1).ptr;
  size_t new_width = digits_end - digits;
  size_t old_width = field.number_end - field.number_start;
  edited_.assign(line.substr(0, field.number_start));
  if (old_width > new_width) edited_.append(old_width - new_width, '0');
  edited_.append(digits, new_width);
  edited_.append(line.substr(field.number_end));
  return edited_;
}

void MidspinPass::OnClosingLine(const LineScanner& /*scanner*/, LineWriter& out) {
  std::string text;
  for (int32_t t : tab) {
    text.clear();
    AppendMultiplierLine(&text, t - 1, "0.05},");
    out.WriteLine(text);
    text.clear();
    AppendMultiplierLine(&text, t, "20 },");
    out.WriteLine(text);
  }
}

}  // namespace tiletune
