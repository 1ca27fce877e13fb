// A failure that ends the run: raised by every operation that cannot complete, caught only by the
// end-of-run code.
#pragma once

#include <cstdint>
#include <exception>

namespace zk {

// 1 to 255: an error number; 9000h and up: a failure without a number.
using ErrorCode = std::uint16_t;

class RunError : public std::exception {
 public:
  explicit RunError(ErrorCode code) noexcept : code_(code) {}
  ErrorCode code() const noexcept { return code_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
};

// Never returns: the statement in progress is abandoned by unwinding.
[[noreturn]] void raiseRunError(ErrorCode code);

}  // namespace zk
