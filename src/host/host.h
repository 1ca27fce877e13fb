// The machine's file, console and display services, in the terms the program was written for:
// DOS error classes, extended errors, critical faults and device information. The program calls
// these per block, never per byte. PosixHost is the real machine; tests pass hosts of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zk::host {

using Handle = int;

enum class Access : std::uint8_t { readOnly = 0, writeOnly = 1 };

// The error class a file service reports.
enum class DosError : std::uint16_t {
  none = 0,
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  other = 31,  // general failure
};

// The extended error that goes with a failure, where there is one.
enum class ExtendedError : std::uint16_t {
  none = 0,
  sharingViolation = 32,
  lockViolation = 33,
  cannotMakeDirectoryEntry = 82,
};

// A device or disk fault that DOS would have signalled as a critical error.
enum class Fault : std::uint8_t {
  none,
  writeProtected,
  unknownUnit,
  notReady,
  unknownMedia,
  outOfPaper,
  writeFault,
  other,
};

// The outcome of one call. A call fails either with a DOS error class or with a critical fault.
struct Status {
  DosError error = DosError::none;
  ExtendedError extended = ExtendedError::none;
  Fault fault = Fault::none;

  constexpr bool ok() const { return error == DosError::none && fault == Fault::none; }
  friend constexpr bool operator==(const Status&, const Status&) = default;
};

inline constexpr Status kOk{};

struct DeviceInfo {
  bool characterDevice = false;
  bool consoleInput = false;
  bool consoleOutput = false;
};

// Which file an open handle denotes, so that two names of one file can be told apart from two
// files.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend constexpr bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The devices that a channel name can open directly, besides files.
enum class Device : std::uint8_t {
  keyboard,
  screen,
  console,
  serial1,
  serial2,
  printer1,
  printer2,
  printer3,
};

// The speeds a serial port can be set to.
inline constexpr std::uint32_t kSerialSpeeds[] = {50,   75,    110,   134,   150,   200,
                                                  300,  600,   1200,  1800,  2400,  4800,
                                                  9600, 19200, 38400, 57600, 115200};

// A serial port's line settings; a 0 keeps the port's own setting.
struct SerialSettings {
  std::uint32_t speed = 0;  // bits per second
  char parity = 0;          // 'N', 'E' or 'O'
  std::uint8_t dataBits = 0;
  std::uint8_t stopBits = 0;
  friend constexpr bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // Files, named by a normalized DOS path ("C:\GAME\WINNERS.ZKL"). open never truncates and takes
  // no lock; lock takes the sharing lock that goes with the access (shared for reading, exclusive
  // for writing) and fails with access denied / sharing violation on a conflict.
  virtual Status open(std::string_view dosPath, Access access, Handle& handle) = 0;
  virtual Status create(std::string_view dosPath, Handle& handle) = 0;
  virtual Status lock(Handle handle, Access access) = 0;
  virtual Status read(Handle handle, std::span<std::uint8_t> buffer, std::size_t& count) = 0;
  // A write of zero bytes cuts the file at its current position.
  virtual Status write(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& count) = 0;
  virtual Status close(Handle handle) = 0;
  virtual Status deviceInfo(Handle handle, DeviceInfo& info) = 0;
  virtual Status setRawMode(Handle handle) = 0;
  // False when the handle denotes no file with an identity (a device, a pipe).
  virtual bool fileIdentity(Handle handle, FileIdentity& identity) = 0;

  // A named device; read, write and close then work on its handle as on a file's. A device that
  // the machine does not have is Fault::unknownUnit. The keyboard is not touched before its first
  // read, the screen shows its line end CR as a new line, the console is standard output.
  virtual Status openDevice(Device device, Access access, const SerialSettings& serial,
                            Handle& handle) = 0;

  // Drives: the current drive letter (upper case), and the current directory of a drive without
  // its leading and trailing "\" (empty for the root); false when the drive has none.
  virtual char currentDrive() = 0;
  virtual bool currentDirectory(char drive, std::string& directory) = 0;

  // Display: bright white on black, screen erased, cursor top-left; nothing without a display.
  virtual void prepareConsole() = 0;

  // Console. At start-up: standard handles that are closed are opened on the null device (so no
  // file can take their numbers), and the break key is ignored for the rest of the run.
  virtual void startUp() = 0;
  // Whether standard input (0) or standard output (1) is the console.
  virtual bool isConsole(int standardHandle) = 0;
  // Text for the console (the report, the key prompt) goes to standard output in one write;
  // failures are ignored.
  virtual void writeConsole(std::string_view bytes) = 0;
  // The key prompt: a short pause, typed-ahead keys discarded, then one key read without echo
  // and without the break key's effect. Settings changed to read it are put back at once.
  virtual void pauseBeforePrompt() = 0;
  virtual void discardTypedKeys() = 0;
  virtual void waitForKey() = 0;
};

}  // namespace zk::host
