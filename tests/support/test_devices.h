// Device paths for a test: no test reaches a real terminal, serial port or printer, they all
// point into the test's own directory (and are there only when the test makes them).
#pragma once

#include <string>

#include "host/dos_path.h"

namespace zk::test {

inline host::DevicePaths devicesIn(const std::string& dir) {
  host::DevicePaths paths;
  paths.terminal = dir + "/tty";
  paths.serialPorts = {dir + "/ttyS0", dir + "/ttyS1", dir + "/ttyS2", dir + "/ttyS3"};
  paths.printers = {{{dir + "/lp0", dir + "/usb-lp0"},
                     {dir + "/lp1", dir + "/usb-lp1"},
                     {dir + "/lp2", dir + "/usb-lp2"}}};
  return paths;
}

}  // namespace zk::test
