// The tiles of an "angleData" list: numbers as JSON writes them, with
// commas between them (one trailing comma allowed) and blanks anywhere,
// over as many lines as it takes. 999 is a midspin tile; every other number
// is a heading, normalised into [0, 360).
#ifndef TILETUNE_LEVEL_ANGLE_LIST_H_
#define TILETUNE_LEVEL_ANGLE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tiletune {

// Receives the tiles of an angle list in path order, a run at a time.
class AngleTileListener {
 public:
  virtual ~AngleTileListener() = default;
  // Headings in [0, 360), or kMidspinHeading.
  virtual void OnAngleTiles(std::span<const double> headings) = 0;
};

// A heading in degrees, normalised into [0, 360).
double NormalizeHeading(double degrees);

class AngleList {
 public:
  // Reads the list on from text[pos], a part of line `line`. Returns the
  // position just past its closing bracket, or text.size() when it goes on
  // at the next line. Throws LevelError for anything that is not a number.
  size_t Read(std::string_view text, size_t pos, int64_t line, AngleTileListener& listener);
  bool ended() const { return ended_; }

 private:
  enum class Expect { kFirst, kAfterNumber, kAfterComma };

  // The value of any number token; throws LevelError for one that is not
  // a JSON number or is out of a double's range.
  double Parse(std::string_view token, int64_t line);
  void Add(double value, AngleTileListener& listener);
  void Flush(AngleTileListener& listener);

  Expect expect_ = Expect::kFirst;
  bool ended_ = false;
  std::vector<double> batch_;  // a few thousand headings at a time
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_ANGLE_LIST_H_
