// Named devices through an in-memory machine: modes, options, line ends, widths and errors.
#include <gtest/gtest.h>

#include <string>

#include "errors/error_codes.h"
#include "support/memory_host.h"
#include "support/run_error_matchers.h"
#include "textfile/channel_table.h"
#include "textfile/device_options.h"
#include "textfile/field_reader.h"
#include "textfile/line_writer.h"

namespace zk::textfile {
namespace {

using host::Device;
using test::Call;
using test::MemoryHost;
using test::raisedCode;

// Gives every test a machine with eight devices, each backed by an in-memory file, and a channel
// table and line writer working on it. PIPE gets no file.
class NamedDeviceTest : public ::testing::Test {
 protected:
  NamedDeviceTest() {
    for (Device d : {Device::keyboard, Device::screen, Device::console, Device::serial1,
                     Device::serial2, Device::printer1, Device::printer2, Device::printer3}) {
      // Indexing alone creates the empty entry; a device without an entry counts as absent, which
      // a later test uses by erasing one.
      host.files[MemoryHost::devicePath(d)];
    }
  }
  // Returns a reference, so tests can also clear a device's bytes or put input there before
  // reading.
  std::string& shown(Device d) { return host.contents(MemoryHost::devicePath(d)); }

  // Members are built in declaration order, and the table is constructed from the host and the
  // writer from the table, so this order must stay.
  MemoryHost host;
  ChannelTable table{host};
  LineWriter writer{table};
};

TEST_F(NamedDeviceTest, EachDeviceOpensOnlyInItsModes) {
  const struct {
    const char* name;
    bool input;
    bool output;
  } cases[] = {
      {"KYBD:", true, false}, {"SCRN:", false, true}, {"CONS:", false, true},
      {"COM1:", true, true},  {"COM2:", true, true},  {"LPT1:", false, true},
      {"lpt2:", false, true}, {"Lpt3:", false, true},
  };
  for (const auto& c : cases) {
    for (const Mode mode : {Mode::input, Mode::output}) {
      const bool allowed = mode == Mode::input ? c.input : c.output;
      EXPECT_EQ(raisedCode([&] { table.openChannel(c.name, 1, mode); }),
                allowed ? 0 : err::badFileMode)
          << c.name;
      // Frees channel 1 and the device for the next mode; without it the next open would meet a
      // channel already in use.
      table.closeAllChannels();
    }
  }
  // Covers the refused opens too: none of them may leave a handle behind.
  EXPECT_EQ(host.openHandles(), 0);
}

TEST_F(NamedDeviceTest, TheRefusalsOfADeviceOpen) {
  // PIPE is a known device name, but opening it fails in either mode, whatever follows the colon.
  EXPECT_EQ(raisedCode([&] { table.openChannel("PIPE:", 1, Mode::output); }),
            err::deviceUnavailable);
  EXPECT_EQ(raisedCode([&] { table.openChannel("pipe:x", 1, Mode::input); }),
            err::deviceUnavailable);
  EXPECT_EQ(raisedCode([&] { table.openChannel("LPT1:", 0, Mode::output); }),
            err::badFileNameOrNumber);
  // Stays open for the next three checks: the channel number is taken, COM1 is taken even for
  // another channel and in another case, and COM2 is still free.
  table.openChannel("COM1:", 1, Mode::output);
  EXPECT_EQ(raisedCode([&] { table.openChannel("LPT1:", 1, Mode::output); }), err::fileAlreadyOpen);
  EXPECT_EQ(raisedCode([&] { table.openChannel("com1:", 2, Mode::input); }), err::fileAlreadyOpen);
  EXPECT_EQ(raisedCode([&] { table.openChannel("COM2:", 2, Mode::input); }), 0);
  EXPECT_EQ(raisedCode([&] { table.openChannel("LPT1:X", 3, Mode::output); }), err::badFileName);
  EXPECT_EQ(raisedCode([&] { table.openChannel("LPT2:BINX", 3, Mode::output); }), err::badFileName);
  EXPECT_EQ(raisedCode([&] { table.openChannel("KYBD:", 3, Mode::output); }), err::badFileMode);
  // Channel 3 has been through three refused opens by now, two for bad options and one for the
  // mode.
  EXPECT_FALSE(table.isOpen(3));

  host.files.erase(MemoryHost::devicePath(Device::printer3));
  EXPECT_EQ(raisedCode([&] { table.openChannel("LPT3:", 3, Mode::output); }),
            err::deviceUnavailable)
      << "a device the machine does not have";
  table.closeAllChannels();
  EXPECT_EQ(host.openHandles(), 0);
}

// A field left out stays 0, so ",O" sets only the parity, and letters come back in upper case.
// Rates are not free numbers: 9601 is refused. So are a comma after the fourth field and a leading
// space.
TEST(SerialOptions, AreParsedOrRefused) {
  const struct {
    const char* options;
    host::SerialSettings expected;
    ErrorCode error;
  } cases[] = {
      {"", {}, 0},
      {"9600,N,8,1", {9600, 'N', 8, 1}, 0},
      {"2400,e,7,2", {2400, 'E', 7, 2}, 0},
      {",O", {0, 'O', 0, 0}, 0},
      {"115200", {115200, 0, 0, 0}, 0},
      {",,5", {0, 0, 5, 0}, 0},
      {"9601", {}, err::badFileName},
      {"9600,X", {}, err::badFileName},
      {"9600,NN", {}, err::badFileName},
      {"9600,N,9", {}, err::badFileName},
      {"9600,N,4", {}, err::badFileName},
      {"9600,N,8,3", {}, err::badFileName},
      {"9600,N,8,1,", {}, err::badFileName},
      {" 9600", {}, err::badFileName},
      {"9600,N,8,1,RS", {}, err::badFileName},
  };
  for (const auto& c : cases) {
    host::SerialSettings got;
    EXPECT_EQ(raisedCode([&] { got = parseSerialOptions(c.options); }), c.error) << c.options;
    // After an error `got` was never assigned, so there is nothing to compare.
    if (c.error == 0) {
      EXPECT_EQ(got, c.expected) << c.options;
    }
  }
}

TEST_F(NamedDeviceTest, SerialOptionsReachThePort) {
  table.openChannel("COM2:1200,E,7,1", 1, Mode::input);
  // The host keeps the settings it was last given, which shows that opening the channel passes
  // them on and does not merely parse them.
  EXPECT_EQ(host.lastSerialSettings, (host::SerialSettings{1200, 'E', 7, 1}));
}

// Every statement's bytes reach the device by the statement's end, each device with its own
// line end.
TEST_F(NamedDeviceTest, LineEndsAndStatementEnds) {
  const struct {
    const char* name;
    Device device;
    const char* lineEnd;
  } cases[] = {
      {"SCRN:", Device::screen, "\r"},     {"CONS:", Device::console, "\r\n"},
      {"COM1:", Device::serial1, "\r"},    {"COM2:", Device::serial2, "\r"},
      {"LPT1:", Device::printer1, "\r\n"}, {"LPT2:BIN", Device::printer2, "\r\n"},
      {"LPT3:", Device::printer3, "\r\n"},
  };
  for (const auto& c : cases) {
    table.openChannel(c.name, 2, Mode::output);
    writer.selectOutputChannel(2);
    writer.printString("ab", false);
    writer.endPrintStatement();
    // No line end was asked for, yet the bytes must already be at the device when the statement
    // ends, with the channel still open.
    EXPECT_EQ(shown(c.device), "ab") << c.name;
    writer.selectOutputChannel(2);
    // Three positions for 7 give two spaces and the digit, which is where the two spaces in the
    // expected text come from.
    writer.setPicture("###");
    writer.printPictured(7);
    writer.endPrintStatement();
    writer.selectOutputChannel(2);
    // Byte 0x1A must go out like other data. Here the line end is part of the call, and the bytes
    // are checked without endPrintStatement.
    writer.printString("\x1a", true);
    EXPECT_EQ(shown(c.device), std::string("ab  7\x1a") + c.lineEnd) << c.name;
    table.closeAllChannels();
  }
}

TEST_F(NamedDeviceTest, ANarrowDeviceStartsANewLineForATextThatDoesNotFit) {
  const struct {
    const char* name;
    Device device;
    std::size_t width;
  } cases[] = {
      {"SCRN:", Device::screen, 80},       {"LPT1:", Device::printer1, 80},
      {"LPT1:bin", Device::printer1, 255}, {"CONS:", Device::console, 255},
      {"COM1:", Device::serial1, 255},
  };
  for (const auto& c : cases) {
    // LPT1 appears twice in the table, so its text from the earlier row has to go first.
    shown(c.device).clear();
    table.openChannel(c.name, 2, Mode::output);
    EXPECT_EQ(table.findChannel(2).width, c.width == 80 ? 80 : 255) << c.name;
    // 70 and 20 make 90 columns: too many for a width of 80, well within 255. The second text then
    // moves to a new line whole instead of being split.
    const std::string first(70, 'x');
    const std::string second(20, 'y');
    // Each text is a statement of its own, so the column reached must be remembered by the channel
    // from one statement to the next.
    for (const std::string& text : {first, second}) {
      writer.selectOutputChannel(2);
      writer.printString(text, false);
      writer.endPrintStatement();
    }
    const std::string lineEnd =
        c.device == Device::screen || c.device == Device::serial1 ? "\r" : "\r\n";
    EXPECT_EQ(shown(c.device), c.width == 80 ? first + lineEnd + second : first + second) << c.name;
    table.closeAllChannels();
  }
}

TEST_F(NamedDeviceTest, TheKeyboardHasNoEndOfFileTest) {
  // The open succeeds although a path follows the colon, so the keyboard does not refuse such a
  // tail as a printer does.
  table.openChannel("KYBD:\\WINNERS.ZKL", 1, Mode::input);
  EXPECT_EQ(raisedCode([&] { table.isAtEnd(1); }), err::illegalFunctionCall);
  EXPECT_EQ(host.count(Call::read), 0) << "the keyboard is not read for it";
}

TEST_F(NamedDeviceTest, AFieldFromADeviceEndsAtItsCarriageReturn) {
  // The input holds nothing after the CR, so the field has to end at the CR itself, which does not
  // become part of the value.
  shown(Device::keyboard) = "IRON WOLF\r";
  table.openChannel("KYBD:", 1, Mode::input);
  FieldReader reader(table);
  std::string name;
  reader.beginFieldInput(1);
  reader.readStringField(name);
  reader.endFieldInput();
  EXPECT_EQ(name, "IRON WOLF");
  EXPECT_EQ(host.count(Call::read), 1) << "no read after the CR, which would wait for a key";
}

TEST_F(NamedDeviceTest, ARefusedDeviceWriteIsADeviceError) {
  table.openChannel("LPT1:", 2, Mode::output);
  // Fails write calls only, so other calls to the host still succeed. The access-denied status
  // must surface as a device error, not as a file error.
  host.inject = [](const test::CallRecord& r) {
    return r.call == Call::write ? host::Status{host::DosError::accessDenied} : host::kOk;
  };
  writer.selectOutputChannel(2);
  EXPECT_EQ(raisedCode([&] { writer.printString("x", true); }), err::deviceIoError);
  // Has to be removed, or the second case would fail for the first one's reason.
  host.inject = nullptr;
  // The host now takes one byte of each write and reports no error, so the failure can be noticed
  // only by comparing the count written with the count asked for.
  host.writeLimit = [](const test::CallRecord&) { return std::size_t{1}; };
  writer.selectOutputChannel(2);
  EXPECT_EQ(raisedCode([&] { writer.printString("xy", true); }), err::deviceIoError);
  EXPECT_FALSE(table.isOpen(2)) << "a short write closes the channel";
}

}  // namespace
}  // namespace zk::textfile
