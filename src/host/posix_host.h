// The real machine: a thin layer over POSIX files and the terminal, reporting in DOS terms.
#pragma once

#include <map>
#include <set>
#include <span>

#include "host/dos_path.h"
#include "host/host.h"

namespace zk::host {

// A closed pipe must never kill the run before its channels are closed: SIGPIPE is ignored for
// the whole process, and a write to such a pipe fails with EPIPE instead.
void ignoreSigpipe();

// Far above any descriptor the system gives out.
inline constexpr Handle kFirstKeyboardHandle = 1 << 28;

class PosixHost final : public Host {
 public:
  // Calls ignoreSigpipe(). devices: where the DOS devices and the display's terminal are found.
  explicit PosixHost(DevicePaths devices = {});

  Status open(std::string_view dosPath, Access access, Handle& handle) override;
  Status create(std::string_view dosPath, Handle& handle) override;
  Status lock(Handle handle, Access access) override;
  Status read(Handle handle, std::span<std::uint8_t> buffer, std::size_t& count) override;
  Status write(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& count) override;
  Status close(Handle handle) override;
  Status deviceInfo(Handle handle, DeviceInfo& info) override;
  Status setRawMode(Handle handle) override;
  bool fileIdentity(Handle handle, FileIdentity& identity) override;

  char currentDrive() override;
  bool currentDirectory(char drive, std::string& directory) override;

  void prepareConsole() override;

  void startUp() override;
  bool isConsole(int standardHandle) override;
  void writeConsole(std::string_view bytes) override;
  void pauseBeforePrompt() override;
  void discardTypedKeys() override;
  void waitForKey() override;

  Status openDevice(Device device, Access access, const SerialSettings& serial,
                    Handle& handle) override;

 private:
  static Status writeDescriptor(Handle handle, std::span<const std::uint8_t> bytes,
                                std::size_t& count);
  Status openDeviceFile(const HostPath& target, Access access, Handle& handle);
  Status openFirstDevice(std::span<const std::string> candidates, Access access, bool serial,
                         Handle& handle);
  // Named devices whose handles need more than their file descriptor.
  bool isKeyboard(Handle handle) const { return keyboards_.contains(handle); }
  Status readKeyboard(Handle handle, std::span<std::uint8_t> buffer, std::size_t& count);
  Status writeScreen(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& count);

  // The keyboard is opened at its first read: its handle stands for a descriptor not yet open.
  std::map<Handle, int> keyboards_;
  Handle nextKeyboard_ = kFirstKeyboardHandle;
  std::set<Handle> screens_;

  DevicePaths devices_;
};

}  // namespace zk::host
