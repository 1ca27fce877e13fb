#include "host/serial_line.h"

namespace zk::host {
namespace {

speed_t termiosSpeed(std::uint32_t speed) {
  switch (speed) {
    case 50:
      return B50;
    case 75:
      return B75;
    case 110:
      return B110;
    case 134:
      return B134;
    case 150:
      return B150;
    case 200:
      return B200;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 1800:
      return B1800;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    default:
      return B115200;
  }
}

}  // namespace

void setSerialLine(termios& line, const SerialSettings& serial) {
  if (serial.speed != 0) {
    cfsetispeed(&line, termiosSpeed(serial.speed));
    cfsetospeed(&line, termiosSpeed(serial.speed));
  }
  if (serial.parity == 'N') line.c_cflag &= ~static_cast<tcflag_t>(PARENB);
  if (serial.parity == 'E') line.c_cflag = (line.c_cflag | PARENB) & ~static_cast<tcflag_t>(PARODD);
  if (serial.parity == 'O') line.c_cflag |= PARENB | PARODD;
  if (serial.dataBits != 0) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | kSizes[serial.dataBits - 5];
  }
  if (serial.stopBits == 1) line.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  if (serial.stopBits == 2) line.c_cflag |= CSTOPB;
}

}  // namespace zk::host
