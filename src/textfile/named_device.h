// The nine named devices that a channel name can open: a name that begins with one of these four
// letters (any case) and a colon.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/host.h"

namespace zk::textfile {

struct NamedDevice {
  std::string_view name;  // upper case, four letters
  std::int8_t code;       // the channel's device field
  bool allowsInput;
  bool allowsOutput;
  std::string_view lineEnd;  // what a line end writes; empty for an input-only or unused device
  std::uint8_t width;        // the line writer's line width; 255: no limit
  std::optional<host::Device> unit;  // none: the device never opens
};

inline constexpr std::array<NamedDevice, 9> kNamedDevices{{
    {"KYBD", -1, true, false, "", 255, host::Device::keyboard},
    {"SCRN", -2, false, true, "\r", 80, host::Device::screen},
    {"CONS", -3, false, true, "\r\n", 255, host::Device::console},
    {"COM1", -4, true, true, "\r", 255, host::Device::serial1},
    {"COM2", -5, true, true, "\r", 255, host::Device::serial2},
    {"LPT1", -6, false, true, "\r\n", 80, host::Device::printer1},
    {"LPT2", -7, false, true, "\r\n", 80, host::Device::printer2},
    {"LPT3", -8, false, true, "\r\n", 80, host::Device::printer3},
    {"PIPE", -9, false, false, "", 255, std::nullopt},
}};

inline constexpr std::int8_t kKeyboardCode = -1;

// A device name is this long and followed by this byte.
inline constexpr std::size_t kDeviceNameLength = 4;
inline constexpr char kDeviceNameEnd = ':';

// The table's entry for a device code (-1 to -9).
constexpr const NamedDevice& namedDevice(std::int8_t code) {
  return kNamedDevices[static_cast<std::size_t>(-1 - code)];
}

}  // namespace zk::textfile
