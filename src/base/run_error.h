// An error that ends a run with its message ready to show: answers that ran
// out, an answer or option that cannot be corrected, a name refused, a level
// not whole. The other errors that end a run carry what happened for the
// messages to word (LevelError, FileError, AlreadyCorrected,
// CircleBpmTooSmall), and running out of memory is told as such.
#ifndef TILETUNE_BASE_RUN_ERROR_H_
#define TILETUNE_BASE_RUN_ERROR_H_

#include <stdexcept>

namespace tiletune {

class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tiletune

#endif  // TILETUNE_BASE_RUN_ERROR_H_
