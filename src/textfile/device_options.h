// What may follow the colon of a serial port's or a printer's name.
#pragma once

#include <string_view>

#include "host/host.h"

namespace zk::textfile {

// "speed,parity,data,stop", for example "9600,N,8,1"; any of them may be left out, which keeps
// the port's own setting. Raises 64 for anything else.
host::SerialSettings parseSerialOptions(std::string_view options);

// Nothing, or "BIN" (any case), which lifts the printer's line width. Raises 64 for anything
// else; true for BIN.
bool parsePrinterOptions(std::string_view options);

}  // namespace zk::textfile
