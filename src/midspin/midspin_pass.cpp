#include "midspin/midspin_pass.h"

#include <charconv>

#include "scan/event_line.h"

namespace tiletune {

void MidspinPass::OnCapture(std::string_view tiles) {
  for (size_t pos = tiles.find('!'); pos != std::string_view::npos; pos = tiles.find('!', pos + 1)) {
    auto floor = static_cast<int32_t>(tab_idx + pos + 1);
    tab.push_back(floor);
    // Room for the whole run at once, rather than a resize per midspin.
    if (is_midspin_.size() <= static_cast<size_t>(floor)) is_midspin_.resize(tab_idx + tiles.size() + 1);
    is_midspin_[floor] = true;
  }
  tab_idx += static_cast<int32_t>(tiles.size());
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
  constexpr std::string_view kMultiplier =
      ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", "
      "\"beatsPerMinute\": 100, \"bpmMultiplier\": ";
  for (int32_t t : tab) {
    WriteEventLine(out, int64_t{t} - 1, {kMultiplier, "0.05},"});
    WriteEventLine(out, t, {kMultiplier, "20 },"});
  }
}

}  // namespace tiletune
