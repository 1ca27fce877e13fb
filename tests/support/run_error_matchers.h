// Checking which RunError a statement raises.
#pragma once

#include <gtest/gtest.h>

#include "errors/run_error.h"

namespace zk::test {

// The code of the RunError that f raises, or 0 when it completes.
template <typename F>
ErrorCode raisedCode(F&& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace zk::test
