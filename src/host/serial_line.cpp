/*
 * Edits a termios structure in memory only: the caller fills it from the port first and applies it
 * afterwards, so whatever is not changed here survives.
 */
#include "host/serial_line.h"

namespace zk::host {
namespace {

struct SpeedCode {
  std::uint32_t speed;
  speed_t code;
};

// Every speed of kSerialSpeeds, in the terminal interface's codes.
constexpr SpeedCode kSpeedCodes[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

}  // namespace

void setSerialLine(termios& line, const SerialSettings& serial) {
  // A speed of 0, or one not in the table, matches no entry and leaves both directions as they
  // were.
  for (const SpeedCode& speed : kSpeedCodes) {
    if (speed.speed == serial.speed) {
      cfsetispeed(&line, speed.code);
      cfsetospeed(&line, speed.code);
    }
  }
  if (serial.parity == 'N') line.c_cflag &= ~static_cast<tcflag_t>(PARENB);
  // PARODD must be cleared too, or a line previously set to odd would stay odd.
  if (serial.parity == 'E') line.c_cflag = (line.c_cflag | PARENB) & ~static_cast<tcflag_t>(PARODD);
  if (serial.parity == 'O') line.c_cflag |= PARENB | PARODD;
  if (serial.dataBits != 0) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The old size bits go first, or they would mix with the new ones. Data bits must be 5 to 8: 7
    // gives index 2, CS7.
    line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | kSizes[serial.dataBits - 5];
  }
  if (serial.stopBits == 1) line.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  if (serial.stopBits == 2) line.c_cflag |= CSTOPB;
}

}  // namespace zk::host
