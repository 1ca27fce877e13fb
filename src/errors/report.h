// The error report that ends a failed run.
#pragma once

#include <string>
#include <string_view>

#include "errors/place.h"
#include "errors/run_error.h"

namespace zk::errors {

// CR LF, the message, " in line N of module NAME at address SSSS:OOOO", CR LF; only the message
// between the two line ends for the failures that carry no place.
std::string formatReport(ErrorCode code, const Place& place, std::string_view programName,
                         std::uint16_t segment);

// The failures without a number that show neither the place nor the key prompt.
bool isMessageOnlyFailure(ErrorCode code);

}  // namespace zk::errors
