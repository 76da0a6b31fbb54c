#include "speed/circle_speeds.h"

#include <algorithm>

#include "scan/event_line.h"

namespace tiletune {

namespace {

// x minus whole turns, with the turn count truncated to a 32-bit integer and
// multiplied out in integers: the exact steps the travel comparison was
// tuned against.
double ReduceToTurn(double x) {
  auto turns = static_cast<int32_t>(x / 360);
  return x - static_cast<double>(360 * turns);
}

void WriteBpmEvent(LineWriter& out, size_t floor, std::string_view bpm) {
  constexpr std::string_view kMiddle =
      ", \"eventType\": \"SetSpeed\", \"speedType\": \"Bpm\", \"beatsPerMinute\": ";
  constexpr std::string_view kTail = ", \"bpmMultiplier\": 1},";
  char line[kLongestEventStart + kMiddle.size() + BpmTexts::kLongestText + kTail.size()];
  char* end = PutEventStart(line, static_cast<int64_t>(floor));
  end = std::copy(kMiddle.begin(), kMiddle.end(), end);
  end = std::copy(bpm.begin(), bpm.end(), end);
  end = std::copy(kTail.begin(), kTail.end(), end);
  out.WriteLine(std::string_view(line, end - line));
}

}  // namespace

double _abs(double x) { return x > 0 ? x : -x; }

int32_t LastCircleFloor(std::string_view path) {
  size_t last = path.find_last_not_of('!');
  if (last == std::string_view::npos) return 0;
  // `last` is 0-based, so it is the floor number of the tile before it.
  return static_cast<int32_t>(std::min<size_t>(last, INT32_MAX));
}

bool CircleFitsPath(const Circle& circle, std::string_view path) {
  if (circle.start_tile > circle.end_tile) return true;
  return circle.start_tile >= 1 && circle.end_tile <= LastCircleFloor(path);
}

void CircleSpeeds::ResetCounters() { fives_ = sixes_ = sevens_ = eights_ = 0; }

double CircleSpeeds::HeadingOffset() const {
  // Kept in this order, each step rounded on its own: a different order or
  // a fused multiply-add changes the last bits, and those decide which
  // events are written.
  double steps = static_cast<double>(72 * fives_ + 288 * sixes_) + sevens_ * kSevenStep;
  double offset = eights_ * kEightStep + steps;
  return offset + base_angle_;
}

void CircleSpeeds::WriteEvents(const Circle& circle, std::string_view path,
                               const std::vector<int32_t>& is_clockwork, LineWriter& out) {
  if (circle.start_tile > circle.end_tile || !CircleFitsPath(circle, path) ||
      is_clockwork.size() < path.size()) {
    return;
  }
  base_angle_ = 0;
  double prev_travel = -1;
  size_t k = static_cast<size_t>(circle.start_tile) - 1;
  while (k < static_cast<size_t>(circle.end_tile)) {
    size_t next_k;
    double travel = Travel(path, k, is_clockwork[k] != 0, &next_k);
    if (travel != prev_travel) {
      WriteBpmEvent(out, k + 1, bpm_texts_.Format(static_cast<double>(circle.bpm) / 180.0 * travel));
    }
    prev_travel = travel;
    k = next_k;
  }
}

double CircleSpeeds::Travel(std::string_view path, size_t k, bool clockwise, size_t* next_k) {
  // Not a 32-bit count: a run of "!" tiles is as long as the path allows.
  size_t midspin_run = 0;
  if (path[k] != '!') {
    size_t next = k + 1;
    while (path[next] == '!') {
      ++midspin_run;
      ++next;
    }
    if (const TileAngle* pair = tile_angles_.Find(path[k])) {
      cur_angle_ = pair->angle;
      double offset = HeadingOffset();
      switch (path[k]) {
        case '5': cur_angle_ += ReduceToTurn(offset); fives_ = (fives_ + 1) % 5; break;
        case '6': cur_angle_ += ReduceToTurn(offset); sixes_ = (sixes_ + 1) % 5; break;
        case '7': cur_angle_ += ReduceToTurn(offset); sevens_ = (sevens_ + 1) % 7; break;
        case '8': cur_angle_ += ReduceToTurn(offset); eights_ = (eights_ + 1) % 7; break;
        default:
          base_angle_ = pair->angle;
          fives_ = sixes_ = sevens_ = eights_ = 0;
          break;
      }
    }
    if (const TileAngle* pair = tile_angles_.Find(path[next])) {
      next_angle_ = pair->angle;
      if (IsStepTile(pair->tile)) next_angle_ += ReduceToTurn(HeadingOffset());
    }
  }
  // A "!" tile of its own (a circle that starts on one) keeps the headings
  // the tile before it left.
  *next_k = k + midspin_run + 1;
  bool odd_midspin = midspin_run % 2 == 1;

  next_angle_ = ReduceToTurn(next_angle_);
  cur_angle_ = ReduceToTurn(cur_angle_);
  double d = next_angle_ - cur_angle_;
  double turn = _abs(d) < 180 ? d : _abs(d) > 180 ? 360 - _abs(d) : 360;

  if (odd_midspin) {
    bool sweeps_short = clockwise ? cur_angle_ > next_angle_ : next_angle_ > cur_angle_;
    return sweeps_short ? _abs(d) : 360 - _abs(d);
  }
  if (_abs(d) < 180 || cur_angle_ - next_angle_ > 180) return clockwise ? 180 - turn : 180 + turn;
  if (next_angle_ - cur_angle_ > 180) return clockwise ? 180 + turn : 180 - turn;
  return 360;
}

}  // namespace tiletune
