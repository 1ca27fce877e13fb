// The nine named devices that a channel name can open: a name that begins with one of these four
// letters (any case) and a colon. Data only; how each device is driven belongs to the host.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zk::textfile {

struct NamedDevice {
  std::string_view name;  // upper case, four letters
  std::int8_t code;       // the channel's device field
  bool allowsInput;
  bool allowsOutput;
  std::string_view lineEnd;  // what a line end writes; empty for an input-only or unused device
};

inline constexpr std::array<NamedDevice, 9> kNamedDevices{{
    {"KYBD", -1, true, false, ""},
    {"SCRN", -2, false, true, "\r"},
    {"CONS", -3, false, true, "\r\n"},
    {"COM1", -4, true, true, "\r"},
    {"COM2", -5, true, true, "\r"},
    {"LPT1", -6, false, true, "\r\n"},
    {"LPT2", -7, false, true, "\r\n"},
    {"LPT3", -8, false, true, "\r\n"},
    {"PIPE", -9, false, false, ""},  // never opens
}};

// A device name is this long and followed by this byte.
inline constexpr std::size_t kDeviceNameLength = 4;
inline constexpr char kDeviceNameEnd = ':';

}  // namespace zk::textfile
