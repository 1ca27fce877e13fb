// Where a failure happened: the line number of the run's step and the address of the call.
#pragma once

#include <cstdint>
#include <source_location>

namespace zk::errors {

struct Place {
  std::uint16_t line = 0;
  std::uint16_t offset = 0;  // belongs to the call site: the same in every run of one build
};

// The call site's offset, derived from its position in the source so that it is stable across
// runs and distinct for every call made on a line of its own.
constexpr std::uint16_t callSiteOffset(const std::source_location& site) {
  return static_cast<std::uint16_t>(0x0010 + site.line() * 5);
}

}  // namespace zk::errors
