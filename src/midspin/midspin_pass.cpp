#include "midspin/midspin_pass.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "scan/event_line.h"

namespace tiletune {

namespace {

// The multiplier and the end of the line: the floor before a midspin tile
// is slowed down, the midspin tile sped up by as much.
constexpr std::string_view kSlowTail = "0.05},";
constexpr std::string_view kFastTail = "20 },";

void WriteMultiplierEvent(LineWriter& out, int64_t floor, std::string_view tail) {
  constexpr std::string_view kMiddle =
      ", \"eventType\": \"SetSpeed\", \"speedType\": \"Multiplier\", "
      "\"beatsPerMinute\": 100, \"bpmMultiplier\": ";
  constexpr size_t kLongestTail = std::max(kSlowTail.size(), kFastTail.size());
  char line[kLongestEventStart + kMiddle.size() + kLongestTail];
  char* end = PutEventStart(line, floor);
  end = std::copy(kMiddle.begin(), kMiddle.end(), end);
  end = std::copy(tail.begin(), tail.end(), end);
  out.WriteLine(std::string_view(line, end - line));
}

}  // namespace

void MidspinPass::OnCapture(std::string_view tiles) {
  // Floors are 32-bit numbers; a path with more tiles than that cannot be
  // numbered, and counting on would overflow.
  if (tiles.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - tab_idx)) {
    throw RunError("경로의 타일이 너무 많아 층 번호를 매길 수 없습니다.");
  }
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
  for (int32_t t : tab) {
    WriteMultiplierEvent(out, int64_t{t} - 1, kSlowTail);
    WriteMultiplierEvent(out, t, kFastTail);
  }
}

}  // namespace tiletune
