#include "midspin/midspin_pass.h"

#include <charconv>
#include <limits>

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

void MidspinPass::OnCapture(char tile) {
  // Floors are 32-bit numbers; a path with more tiles than that cannot be
  // numbered, and counting on would overflow.
  if (tab_idx == std::numeric_limits<int32_t>::max()) {
    throw RunError("경로의 타일이 너무 많아 층 번호를 매길 수 없습니다.");
  }
  ++tab_idx;
  if (tile != '!') return;
  tab.push_back(tab_idx);
  if (is_midspin_.size() <= static_cast<size_t>(tab_idx)) is_midspin_.resize(tab_idx + size_t{1});
  is_midspin_[tab_idx] = true;
}

bool MidspinPass::IsMidspinFloor(int64_t floor) const {
  return floor >= 0 && floor < static_cast<int64_t>(is_midspin_.size()) && is_midspin_[floor];
}

std::string_view MidspinPass::OnActionLine(std::string_view line, const LineScanner& /*scanner*/) {
  auto field = ReadFloorField(line);
  if (!field || field->number_end == field->number_start) return line;
  // The cheap test first: most lines are not on the floor before a midspin.
  if (!IsMidspinFloor(int64_t{field->value} + 1)) return line;
  if (FindPair(line, 'a', 'n', field->number_end + 1) == std::string_view::npos) return line;

  // The raised number keeps the old one's width, so 05 becomes 06; it only
  // grows when it needs one more digit.
  char digits[16];
  auto digits_end = std::to_chars(digits, digits + sizeof digits, field->value + 1).ptr;
  size_t new_width = digits_end - digits;
  size_t old_width = field->number_end - field->number_start;
  edited_.assign(line.substr(0, field->number_start));
  if (old_width > new_width) edited_.append(old_width - new_width, '0');
  edited_.append(digits, new_width);
  edited_.append(line.substr(field->number_end));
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
