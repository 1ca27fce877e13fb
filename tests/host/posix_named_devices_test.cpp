// The named devices of the real machine, pointed at files and pseudo-terminals of the test's own:
// no test reaches a real terminal, serial port or printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/posix_host.h"
#include "host/serial_line.h"
#include "support/child_process.h"
#include "support/test_devices.h"

namespace zk::host {
namespace {

using test::TempDir;

std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Compared as a whole status, so an ordinary error code next to the fault would not match.
constexpr Status kUnknownUnit{DosError::none, ExtendedError::none, Fault::unknownUnit};

class PosixNamedDeviceTest : public ::testing::Test {
 protected:
  // The paths lie in the test's directory, so a device is present exactly when the test has
  // written its file there.
  DevicePaths devices() const { return test::devicesIn(dir.path()); }

  TempDir dir;
};

TEST_F(PosixNamedDeviceTest, TheKeyboardIsOpenedAtItsFirstRead) {
  PosixHost host(devices());
  Handle keyboard = -1;
  ASSERT_TRUE(host.openDevice(Device::keyboard, Access::readOnly, {}, keyboard).ok())
      << "opening touches nothing, so it works without a terminal";
  std::uint8_t buffer[8];
  std::size_t count = 0;
  // The missing terminal is noticed only now, as a fault of the read; the handle can still be
  // closed normally.
  EXPECT_EQ(host.read(keyboard, buffer, count), kUnknownUnit) << "no terminal at the first read";
  EXPECT_TRUE(host.close(keyboard).ok());

  // A plain file plays the terminal. The same host finds it through a new handle, so the earlier
  // failure must not be remembered.
  dir.write("tty", "AB");
  ASSERT_TRUE(host.openDevice(Device::keyboard, Access::readOnly, {}, keyboard).ok());
  ASSERT_TRUE(host.read(keyboard, buffer, count).ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "AB");
  EXPECT_TRUE(host.close(keyboard).ok());
}

TEST_F(PosixNamedDeviceTest, TheScreenShowsEachCarriageReturnAsANewLine) {
  // The host prefers standard output when that is a terminal, and then the file tty would receive
  // nothing.
  if (isatty(STDOUT_FILENO)) GTEST_SKIP() << "the screen would be this terminal";
  PosixHost host(devices());
  Handle screen = -1;
  EXPECT_EQ(host.openDevice(Device::screen, Access::writeOnly, {}, screen), kUnknownUnit)
      << "no display";
  dir.write("tty", "");
  ASSERT_TRUE(host.openDevice(Device::screen, Access::writeOnly, {}, screen).ok());
  std::size_t count = 0;
  // Seven bytes go in and nine are shown, as each of the two carriage returns gains a line feed.
  // The count has to be 7, or the caller would take the write for a wrong length.
  ASSERT_TRUE(host.write(screen, bytesOf("Rank\r1\r"), count).ok());
  EXPECT_EQ(count, 7u) << "the bytes given, not the bytes shown";
  EXPECT_TRUE(host.close(screen).ok());
  EXPECT_EQ(dir.read("tty"), "Rank\r\n1\r\n");
}

TEST_F(PosixNamedDeviceTest, ThePrinterIsTheFirstCandidateThatIsThere) {
  PosixHost host(devices());
  Handle printer = -1;
  // No candidate for the second printer exists yet. The file made next is found by the same host,
  // so the search happens at each open.
  EXPECT_EQ(host.openDevice(Device::printer2, Access::writeOnly, {}, printer), kUnknownUnit);
  dir.write("usb-lp1", "");
  ASSERT_TRUE(host.openDevice(Device::printer2, Access::writeOnly, {}, printer).ok());
  std::size_t count = 0;
  ASSERT_TRUE(host.write(printer, bytesOf("page\r\n"), count).ok());
  EXPECT_TRUE(host.close(printer).ok());
  // Unlike the screen, the printer gets the bytes unchanged.
  EXPECT_EQ(dir.read("usb-lp1"), "page\r\n");
}

TEST_F(PosixNamedDeviceTest, ClosingTheConsoleLeavesStandardOutputOpen) {
  PosixHost host(devices());
  Handle console = -1;
  ASSERT_TRUE(host.openDevice(Device::console, Access::writeOnly, {}, console).ok());
  // The handle must be a descriptor of its own: if it were standard output itself, closing it
  // would close the program's output.
  EXPECT_NE(console, STDOUT_FILENO);
  EXPECT_TRUE(host.close(console).ok());
  // fcntl() returns -1 here if the descriptor has been closed.
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST(SerialLine, TheOptionsSetTheLineAndWhatIsLeftOutStays) {
  termios line{};
  // Starts at 9600 with 8 data bits and no parity, so each option set below makes a visible
  // change.
  cfsetospeed(&line, B9600);
  line.c_cflag = CS8;
  // The options are speed, parity, data bits and stop bits: 1200, even, 7 and 2. Even parity is
  // PARENB without PARODD.
  setSerialLine(line, {1200, 'E', 7, 2});
  EXPECT_EQ(cfgetospeed(&line), B1200);
  EXPECT_TRUE(line.c_cflag & PARENB);
  EXPECT_FALSE(line.c_cflag & PARODD);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_TRUE(line.c_cflag & CSTOPB);

  // A zero means that the option was left out. The speed and the 7 data bits therefore survive
  // from the call before, while odd parity and one stop bit replace the old values.
  setSerialLine(line, {0, 'O', 0, 1});
  EXPECT_EQ(cfgetospeed(&line), B1200) << "the speed left out is kept";
  EXPECT_TRUE((line.c_cflag & PARENB) && (line.c_cflag & PARODD));
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS7)) << "so are the data bits";
  EXPECT_FALSE(line.c_cflag & CSTOPB);

  // Parity N switches parity off, which differs from a zero that leaves it alone.
  setSerialLine(line, {115200, 'N', 5, 0});
  EXPECT_EQ(cfgetospeed(&line), B115200);
  EXPECT_FALSE(line.c_cflag & PARENB);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS5));
}

// A pseudo-terminal stands in for the serial port: the options reach the port it opens. (It
// keeps its own data bits and parity, so only the speed and the stop bits show there.)
TEST_F(PosixNamedDeviceTest, SerialOptionsReachThePort) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  DevicePaths paths = devices();
  paths.serialPorts[0] = ptsname(master);
  PosixHost host(paths);
  Handle port = -1;
  // Parity and data bits are left out. The settings are then read back through the handle itself,
  // while the port is still open.
  ASSERT_TRUE(host.openDevice(Device::serial1, Access::writeOnly, {2400, 0, 0, 2}, port).ok());
  termios line{};
  EXPECT_EQ(tcgetattr(port, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), B2400);
  EXPECT_TRUE(line.c_cflag & CSTOPB);
  host.close(port);
  close(master);
}

}  // namespace
}  // namespace zk::host
