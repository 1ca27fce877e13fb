// From the DOS names the program uses to the files of the host: drive C: is the host's root, each
// component is found under its exact name or its 8.3 alias, and the reserved device names stand for
// the host's devices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/host.h"

namespace zk::host {

// The devices that DOS reserves in every directory.
enum class DosDevice : std::uint8_t {
  none,
  nul,
  con,
  aux,
  prn,
  com1,
  com2,
  com3,
  com4,
  lpt1,
  lpt2,
  lpt3,
};

// The host files behind the devices, in one table so that a test can point them elsewhere and never
// touch a real serial port or printer. A device with several candidates is the first that exists.
struct DevicePaths {
  std::string null = "/dev/null";
  std::string terminal = "/dev/tty";
  std::array<std::string, 4> serialPorts = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  std::array<std::array<std::string, 2>, 3> printers = {
      {{"/dev/lp0", "/dev/usb/lp0"}, {"/dev/lp1", "/dev/usb/lp1"}, {"/dev/lp2", "/dev/usb/lp2"}}};
};

// The candidates for a device, in the order they are tried: AUX is COM1 and PRN is LPT1.
std::span<const std::string> devicePaths(DosDevice device, const DevicePaths& paths);

// Serial ports wait for a carrier when opened plainly; they are opened without waiting.
bool isSerialPort(DosDevice device);

// The device that a last path component names: the name before any extension, in any case.
DosDevice dosDeviceName(std::string_view component);

// A host entry's name as the program would have written it: letters upper-cased, the name part cut
// to 8 characters (a ninth starts the extension) and the extension to 3. False for a name that no
// program name can equal: a leading or second dot, a byte below 32, '"', a separator or one of
// "+,:;<=>[]|".
bool dosAlias(std::string_view entry, std::string& alias);

struct HostPath {
  DosError error = DosError::none;  // pathNotFound for a drive that the host does not have
  DosDevice device = DosDevice::none;
  // The host file; for a device, the directory that holds its name, which must exist.
  std::string path;
};

// Maps a DOS path ("C:\GAME\WINNERS.ZKL", "/" also separates, an empty component is skipped) to a
// host path. A name without a drive is taken from base ("" for the working directory), or from the
// root when it starts with a separator. Each component is the directory entry of exactly that name,
// else the first entry in byte order whose alias equals it, else the component itself, which is
// what a new file is called.
HostPath mapDosPath(std::string_view dosPath, std::string_view base = {});

}  // namespace zk::host
