// The one error that ends a run: a level that cannot be read or written, a
// malformed path, or answers that ran out. Its message is ready to show.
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
