// The named devices of the real machine: the keyboard and screen on the terminal, the console
// on standard output, the serial ports and the printers.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/errno_map.h"
#include "host/posix_host.h"
#include "host/serial_line.h"

namespace zk::host {
namespace {

// A port that is no terminal has no line to set.
void applySerialSettings(int fd, const SerialSettings& serial) {
  if (serial == SerialSettings{}) return;
  termios line{};
  if (tcgetattr(fd, &line) != 0) return;
  setSerialLine(line, serial);
  tcsetattr(fd, TCSANOW, &line);
}

}  // namespace

Status PosixHost::openDevice(Device device, Access access, const SerialSettings& serial,
                             Handle& handle) {
  handle = -1;
  switch (device) {
    case Device::keyboard:
      handle = nextKeyboard_++;
      keyboards_[handle] = -1;
      return kOk;
    case Device::console:
      // Its own descriptor, so that closing the channel leaves standard output open.
      handle = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
      return handle >= 0 ? kOk : deviceOpenStatus(errno);
    case Device::screen: {
      handle = isatty(STDOUT_FILENO)
                   ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                   : ::open(devices_.terminal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (handle < 0) return Status{DosError::none, ExtendedError::none, Fault::unknownUnit};
      screens_.insert(handle);
      return kOk;
    }
    case Device::serial1:
    case Device::serial2: {
      const std::size_t port = device == Device::serial1 ? 0 : 1;
      const Status status = openFirstDevice({&devices_.serialPorts[port], 1}, access, true, handle);
      if (status.ok()) applySerialSettings(handle, serial);
      return status;
    }
    case Device::printer1:
    case Device::printer2:
    case Device::printer3: {
      const auto printer =
          static_cast<std::size_t>(device) - static_cast<std::size_t>(Device::printer1);
      return openFirstDevice(devices_.printers[printer], access, false, handle);
    }
  }
  return Status{DosError::none, ExtendedError::none, Fault::unknownUnit};
}

Status PosixHost::readKeyboard(Handle handle, std::span<std::uint8_t> buffer, std::size_t& count) {
  int& fd = keyboards_.at(handle);
  if (fd < 0) {
    fd = ::open(devices_.terminal.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Status{DosError::none, ExtendedError::none, Fault::unknownUnit};
  }
  return read(fd, buffer, count);
}

// The screen's line end is a CR alone, which a terminal would show as a return to the start of
// the same line: each CR is shown as a new line.
Status PosixHost::writeScreen(Handle handle, std::span<const std::uint8_t> bytes,
                              std::size_t& count) {
  std::string shown;
  shown.reserve(bytes.size() + bytes.size() / 8);
  for (const std::uint8_t byte : bytes) {
    shown += static_cast<char>(byte);
    if (byte == '\r') shown += '\n';
  }
  std::size_t written = 0;
  const Status status = writeDescriptor(
      handle, {reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size()}, written);
  count = written == shown.size() ? bytes.size() : 0;
  return status;
}

}  // namespace zk::host
