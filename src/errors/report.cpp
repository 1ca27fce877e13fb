/*
 * Composes the report of a failed run as one string from the message table, the place and the code
 * segment. Whether the place is included depends on the code alone.
 */
#include "errors/report.h"

#include <cstdio>

#include "errors/error_codes.h"
#include "errors/messages.h"

namespace zk::errors {
namespace {

void appendHex4(std::string& out, std::uint16_t value) {
  // Room for four digits and the terminating null. A 16-bit value cannot need more, and smaller
  // ones are padded, so 1Ah gives "001A" and exactly four characters are appended.
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value);
  out.append(digits, 4);
}

}  // namespace

bool isMessageOnlyFailure(ErrorCode code) {
  return code == err::requiresDos210 || code == err::dosMemoryArenaError ||
         code == err::farHeapCorrupt;
}

std::string formatReport(ErrorCode code, const Place& place, std::string_view programName,
                         std::uint16_t segment) {
  std::string out = "\r\n";
  out += errorMessage(code);
  if (!isMessageOnlyFailure(code)) {
    out += messageText(msg::in);
    out += messageText(msg::line);
    out += std::to_string(place.line);
    out += messageText(msg::of);
    out += messageText(msg::module);
    out += programName;
    out += messageText(msg::atAddress);
    appendHex4(out, segment);
    out += ':';
    appendHex4(out, place.offset);
  }
  out += "\r\n";
  return out;
}

}  // namespace zk::errors
