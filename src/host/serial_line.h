// A serial port's line settings in the terminal interface's terms.
#pragma once

#include <termios.h>

#include "host/host.h"

namespace zk::host {

// Sets what the settings give; what they leave out (0) keeps the line's own.
void setSerialLine(termios& line, const SerialSettings& serial);

}  // namespace zk::host
