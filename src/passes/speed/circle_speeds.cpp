#include "passes/speed/circle_speeds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tiletune {

namespace {

double Magnitude(double x) { return x > 0 ? x : -x; }

// Below any travel a level means (see TravelAngle).
constexpr double kLeastTravel = 1e-9;

// The angle swept as the headings give it, rounding errors and all.
double SweptAngle(double current_heading, double next_heading, bool odd_midspin_run, bool clockwise) {
  double next = ReduceToTurn(next_heading);
  double current = ReduceToTurn(current_heading);
  double d = next - current;
  double turn = Magnitude(d) < 180 ? d : Magnitude(d) > 180 ? 360 - Magnitude(d) : 360;
  if (odd_midspin_run) {
    bool sweeps_short = clockwise ? current > next : next > current;
    return sweeps_short ? Magnitude(d) : 360 - Magnitude(d);
  }
  if (Magnitude(d) < 180 || current - next > 180) return clockwise ? 180 - turn : 180 + turn;
  if (next - current > 180) return clockwise ? 180 + turn : 180 - turn;
  return 360;
}

}  // namespace

double TravelAngle(double current_heading, double next_heading, bool odd_midspin_run, bool clockwise) {
  double travel = SweptAngle(current_heading, next_heading, odd_midspin_run, clockwise);
  // No two headings of a level are meant to lie a hair apart: the least
  // travel tile letters give is 3/7 of a degree. A sweep that small is a
  // whole turn (a reversal, or a straight tile before an odd midspin run)
  // that the heading arithmetic left a rounding error off its point, and
  // counted as such its event would read 0.000000 at any usable BPM.
  return travel < kLeastTravel ? 360 : travel;
}

void CircleSpeeds::ResetStepCounters() { steps_.ResetSteps(); }

const TileAngle* CircleSpeeds::AngleOf(const TilePath& path, size_t k) {
  if (!path.is_angle_tile(k)) return tile_angles_.Find(path.tile(k));
  angle_tile_.angle = path.heading(k);
  return &angle_tile_;
}

template <typename Visit>
void CircleSpeeds::WalkCircle(const Circle& circle, const TilePath& path, const std::vector<bool>& clockwise,
                              Visit&& visit) {
  if (circle.start_tile > circle.end_tile || circle.start_tile < 1 || circle.end_tile > path.LastCircleFloor() ||
      clockwise.size() < path.size()) {
    return;
  }
  steps_.ResetBase();
  size_t k = static_cast<size_t>(circle.start_tile) - 1;
  while (k < static_cast<size_t>(circle.end_tile)) {
    size_t next_k;
    double travel = Travel(path, k, clockwise[k], &next_k);
    visit(k, travel);
    k = next_k;
  }
}

int64_t CircleSpeeds::WriteEvents(const Circle& circle, int32_t number, const TilePath& path,
                                  const std::vector<bool>& clockwise, EventLineSink& out, ChangeListener* changes) {
  int64_t written = 0;
  double previous_travel = -1;
  smallest_travel_ = std::numeric_limits<double>::infinity();
  WalkCircle(circle, path, clockwise, [&](size_t k, double travel) {
    if (travel != previous_travel) {
      WriteBpmEvent(static_cast<int32_t>(k + 1), circle.bpm / 180.0 * travel, number, false, out, changes);
      ++written;
      // Each travel angle of the circle gets an event where it begins.
      smallest_travel_ = std::min(smallest_travel_, travel);
    }
    previous_travel = travel;
  });
  return written;
}

double CircleSpeeds::WalkPast(const Circle& circle, const TilePath& path, const std::vector<bool>& clockwise) {
  double smallest = std::numeric_limits<double>::infinity();
  WalkCircle(circle, path, clockwise, [&](size_t, double travel) { smallest = std::min(smallest, travel); });
  return smallest;
}

double CircleSpeeds::SmallestTravel(const Circle& circle, const TilePath& path,
                                    const std::vector<bool>& clockwise) const {
  // A copy walks: the headings and counters stay where this circle found
  // them.
  CircleSpeeds walker = *this;
  return walker.WalkPast(circle, path, clockwise);
}

int64_t CircleSpeeds::CountEvents(const Circle& circle, const TilePath& path,
                                  const std::vector<bool>& clockwise) const {
  CircleSpeeds walker = *this;
  int64_t events = 0;
  double previous_travel = -1;
  walker.WalkCircle(circle, path, clockwise, [&](size_t, double travel) {
    if (travel != previous_travel) ++events;
    previous_travel = travel;
  });
  return events;
}

std::vector<double> CircleSpeeds::PathTravels(const TilePath& path, const std::vector<bool>& clockwise) {
  std::vector<double> travels(path.size(), std::numeric_limits<double>::quiet_NaN());
  CircleSpeeds walker;
  walker.ResetStepCounters();
  walker.WalkCircle(Circle{1, path.LastCircleFloor(), 0}, path, clockwise,
                    [&](size_t k, double travel) { travels[k] = travel; });
  return travels;
}

double CircleSpeeds::SmallestCircleBpm(double travel) const {
  auto enough = [&](double bpm) { return bpm / 180.0 * travel >= smallest_bpm_; };
  const double infinity = std::numeric_limits<double>::infinity();
  // The quotient is within a few units in the last place; the steps make
  // it exact.
  if (travel == infinity) return 0;  // no tile: any BPM will do
  double bpm = smallest_bpm_ / travel * 180.0;
  if (!(bpm < infinity)) return infinity;
  while (bpm > 0 && enough(std::nextafter(bpm, 0.0))) bpm = std::nextafter(bpm, 0.0);
  while (bpm < infinity && !enough(bpm)) bpm = std::nextafter(bpm, infinity);
  return bpm;
}

std::string_view CircleSpeeds::WriteBpmEvent(int32_t floor, double bpm, int32_t number, bool restore, EventLineSink& out,
                                 ChangeListener* changes) {
  static_assert(SetSpeedLine::kLongestLine <= EventLineSink::kLongestLine);
  // The floor key is 13 bytes, its digits at most 11.
  static_assert(13 + FloorDigits::kCopySize + BpmLineEnds::kCopySize <= EventLineSink::kLongestLine);
  char* at = floor_digits_.WriteTo(SetSpeedLine::WriteFloorKey(out.StartEventLine()), floor);
  std::string_view text;
  if (const BpmLineEnds::End* end = line_ends_.Find(bpm, bpm_texts_)) {
    std::memcpy(at, end->text, BpmLineEnds::kCopySize);
    at += end->size;
    text = end->bpm();
  } else {
    text = bpm_texts_.Format(bpm);
    at = SetSpeedLine::WriteAfterFloor(at, "Bpm", text, "1}");
  }
  out.FinishEventLine(at);
  last_floor_ = floor;
  last_bpm_ = bpm;
  if (changes != nullptr) {
    changes->OnChange({LevelChange::Kind::kInserted, floor, floor, "Bpm", text, number, restore});
  }
  return text;
}

void CircleSpeeds::TellLastEvent(int32_t number, ChangeListener& changes) {
  std::string_view text = bpm_texts_.Format(last_bpm_);
  changes.OnChange({LevelChange::Kind::kInserted, last_floor_, last_floor_, "Bpm", text, number, false});
}

double CircleSpeeds::Travel(const TilePath& path, size_t k, bool clockwise, size_t* next_k) {
  // Not a 32-bit count: a run of midspins is as long as the path allows.
  size_t midspin_run = 0;
  if (path.tile(k) != '!') {
    size_t next = k + 1;
    while (path.tile(next) == '!') {
      ++midspin_run;
      ++next;
    }
    if (const TileAngle* pair = AngleOf(path, k)) current_heading_ = steps_.Enter(*pair);
    if (const TileAngle* pair = AngleOf(path, next)) next_heading_ = steps_.Peek(*pair);
  }
  // A midspin of its own (a circle that starts on one) keeps the headings
  // the tile before it left.
  *next_k = k + midspin_run + 1;
  // The reduced headings are what carries over to the next tile.
  next_heading_ = ReduceToTurn(next_heading_);
  current_heading_ = ReduceToTurn(current_heading_);
  return TravelAngle(current_heading_, next_heading_, midspin_run % 2 == 1, clockwise);
}

}  // namespace tiletune
