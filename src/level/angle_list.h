// The tiles of an "angleData" list: numbers as JSON writes them, with
// commas between them (one trailing comma allowed) and blanks anywhere,
// over as many lines and blocks of the file as it takes. 999 is a midspin tile; every other number
// is a heading, normalised into [0, 360).
#ifndef TILETUNE_LEVEL_ANGLE_LIST_H_
#define TILETUNE_LEVEL_ANGLE_LIST_H_

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_error.h"
#include "level/line_counter.h"
#include "level/tile_listener.h"

namespace tiletune {

// A heading in degrees, normalised into [0, 360).
double NormalizeHeading(double degrees);

class AngleList {
 public:
  // Reads the list on from text[pos]; `last` when no input follows the
  // text. Returns the position just past its closing bracket, or
  // text.size() when the list goes on in the input to come (a number cut
  // by the text's end is kept and goes on with the next text). Throws
  // LevelError for anything that is not a number, with its line from
  // `lines`, and for a number longer than kLongestNumber.
  size_t Read(std::string_view text, size_t pos, bool last, LineCounter& lines, TileListener& listener);
  bool ended() const { return ended_; }

 private:
  enum class Expect { kFirst, kAfterNumber, kAfterComma };

  // Reads any number token into `value`; kNone, or what is wrong with it.
  static LevelProblem Parse(std::string_view token, double* value);
  // Keeps `part` of a number that goes on in the next text; refuses a
  // number longer than kLongestNumber.
  void Carry(std::string_view part);
  // Reads the list on from text[pos], a number there, with its commas and
  // blanks, while the text's end is far, through the shortcuts only.
  // Returns where it stopped, with expect_ what comes next; when it stopped
  // at a number neither shortcut takes, `unreadable_at` is that number's
  // position. The rest is left to Read's byte loop.
  size_t ReadUsualRun(std::string_view text, size_t pos, TileListener& listener, size_t* unreadable_at);
  // Reads a whole number token found at `line`, and adds its tile.
  void TakeNumber(std::string_view token, int64_t line, TileListener& listener);
  void Add(double value, TileListener& listener);
  void Flush(TileListener& listener);

  // A number the list has read, by its bytes: those before its comma, at
  // most seven, the count of them in the top byte.
  struct KnownNumber {
    uint64_t key;
    double heading;
  };
  // One of eight to fifteen bytes: the first eight, then the rest as a
  // KnownNumber's key holds its bytes, the count of all in the top byte.
  struct KnownLongNumber {
    uint64_t first;
    uint64_t rest;
    double heading;
  };
  static constexpr uint64_t kNoKey = ~uint64_t{0};  // a count no key has
  static constexpr int kKnownBits = 8;
  static constexpr size_t kKnown = size_t{1} << kKnownBits;

  static constexpr size_t kBatch = 4096;
  // Room for kBatch headings, made at the first number and left unfilled:
  // filling it took a list of ten tiles 33K instructions (callgrind). A
  // copy takes the headings held.
  class Batch {
   public:
    Batch() = default;
    Batch(const Batch& other) { *this = other; }
    Batch& operator=(const Batch& other) {
      if (this != &other) {
        if (other.held > 0) std::copy(other.room_.get(), other.room_.get() + other.held, room());
        held = other.held;
      }
      return *this;
    }
    double* room() {
      if (!room_) room_.reset(new double[kBatch]);
      return room_.get();
    }
    size_t held = 0;  // how many headings it holds

   private:
    std::unique_ptr<double[]> room_;
  };

  Expect expect_ = Expect::kFirst;
  bool ended_ = false;
  Batch batch_;                     // a few thousand headings at a time
  std::string carried_;             // the start of a number the last text ended in
  std::vector<KnownNumber> known_;  // the numbers last read, by their keys' hash
  std::vector<KnownLongNumber> known_long_;
};

}  // namespace tiletune

#endif  // TILETUNE_LEVEL_ANGLE_LIST_H_
