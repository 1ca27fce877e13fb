// The one table of the program's texts: error messages and the fixed words of the report.
#pragma once

#include <cstdint>
#include <string_view>

#include "errors/run_error.h"

namespace zk {

using MessageKey = std::uint16_t;

// Keys of the fixed words of the report and of the key prompt.
namespace msg {
inline constexpr MessageKey hitAnyKey = 0x8007;
inline constexpr MessageKey in = 0x8008;
inline constexpr MessageKey of = 0x8009;
inline constexpr MessageKey line = 0x800A;
inline constexpr MessageKey module = 0x800B;
inline constexpr MessageKey atAddress = 0x800C;
}  // namespace msg

// The text under a key; a key without an entry gives "Unprintable error". The texts are
// null-terminated so they can serve as what() strings.
std::string_view messageText(MessageKey key);

// The message for an error code: numbered errors live under 1000h + N, the failures without a
// number under their own code.
std::string_view errorMessage(ErrorCode code);

}  // namespace zk
