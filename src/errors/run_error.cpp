/*
 * Throws the run's errors and gives them their message text.
 */
#include "errors/run_error.h"

#include "errors/messages.h"

namespace zk {

const char* RunError::what() const noexcept {
  return errorMessage(code_).data();
}

void raiseRunError(ErrorCode code) {
  throw RunError(code);
}

}  // namespace zk
