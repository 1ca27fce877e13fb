/*
 * Checks the text after a device name's colon and turns it into serial settings or a printer's yes
 * or no. The serial text is split at its commas first, then each part is checked in turn. Every
 * refusal raises the same error, so a caller never gets half-checked settings.
 */
#include "textfile/device_options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "errors/error_codes.h"

namespace zk::textfile {
namespace {

char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A whole decimal number, or 0 for an option left out; raises 64 for anything else.
std::uint32_t number(std::string_view text) {
  if (text.empty()) return 0;
  std::uint32_t value = 0;
  // from_chars takes no sign or leading blank and reports overflow. It stops quietly at other
  // text, as after 96 in "96x", so the end is compared too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) raiseRunError(err::badFileName);
  return value;
}

}  // namespace

host::SerialSettings parseSerialOptions(std::string_view options) {
  std::string_view parts[4];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t comma = options.find(',', start);
    // Tested before storing, so a fifth part is refused even when empty, as in "9600,N,8,1,".
    if (count == std::size(parts)) raiseRunError(err::badFileName);
    // For the last part comma is npos, and substr cuts the huge length to what is left.
    parts[count++] = options.substr(start, comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }

  host::SerialSettings settings;
  settings.speed = number(parts[0]);
  if (settings.speed != 0 &&
      std::find(std::begin(host::kSerialSpeeds), std::end(host::kSerialSpeeds), settings.speed) ==
          std::end(host::kSerialSpeeds)) {
    raiseRunError(err::badFileName);
  }
  if (!parts[1].empty()) {
    const char parity = upperCase(parts[1].front());
    if (parts[1].size() != 1 || (parity != 'N' && parity != 'E' && parity != 'O')) {
      raiseRunError(err::badFileName);
    }
    settings.parity = parity;
  }
  const std::uint32_t dataBits = number(parts[2]);
  // 0 passes as "left out", so a written 0 means the same.
  if (dataBits != 0 && (dataBits < 5 || dataBits > 8)) raiseRunError(err::badFileName);
  settings.dataBits = static_cast<std::uint8_t>(dataBits);
  const std::uint32_t stopBits = number(parts[3]);
  if (stopBits > 2) raiseRunError(err::badFileName);
  settings.stopBits = static_cast<std::uint8_t>(stopBits);
  return settings;
}

bool parsePrinterOptions(std::string_view options) {
  if (options.empty()) return false;
  if (options.size() == 3 && upperCase(options[0]) == 'B' && upperCase(options[1]) == 'I' &&
      upperCase(options[2]) == 'N') {
    return true;
  }
  raiseRunError(err::badFileName);
}

}  // namespace zk::textfile
