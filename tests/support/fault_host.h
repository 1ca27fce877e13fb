// A machine that wraps another and makes one of its calls fail: the Nth call of a chosen kind
// meets a chosen fault. Every call is logged, and every handle that the wrapped machine gives out
// is followed from its open to its close, so a test can tell that each was closed exactly once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace zk::test {

// The kinds of call that can be made to fail. A write of zero bytes, the cut, is a kind of its
// own.
enum class HostCall : std::uint8_t { open, create, read, write, cut, close, deviceInfo, lock };

inline constexpr std::array kHostCalls{HostCall::open,       HostCall::create, HostCall::read,
                                       HostCall::write,      HostCall::cut,    HostCall::close,
                                       HostCall::deviceInfo, HostCall::lock};

// What the failing call meets.
enum class Injection : std::uint8_t {
  shortWrite,        // the write takes half of the bytes it was given
  diskFull,          // a write takes none of them; a create finds no room for a directory entry
  accessDenied,      // access denied, with no sharing conflict
  sharingViolation,  // access denied, extended error sharing violation
  writeProtected,    // the critical fault "write-protected"
  notReady,          // the critical fault "not ready"
  ioError,           // any other critical fault
};

inline constexpr std::array kInjections{Injection::shortWrite,     Injection::diskFull,
                                        Injection::accessDenied,   Injection::sharingViolation,
                                        Injection::writeProtected, Injection::notReady,
                                        Injection::ioError};

std::string_view name(HostCall call);
std::string_view name(Injection injection);

// Whether the fault can happen on that kind of call at all: only a write can be short, a full
// disk shows only on a write or a create, and a device-information request fails only with a
// device fault.
bool canHappen(HostCall call, Injection injection);

// The status that the failing call returns. A short write and a full disk on a write return ok
// with fewer bytes taken.
host::Status injectedStatus(Injection injection);

// How many of n bytes a failing write takes.
std::size_t bytesTaken(Injection injection, std::size_t n);

struct HostEvent {
  HostCall call;
  std::string path;       // the file the call concerns
  std::size_t bytes = 0;  // read: asked; write: given
  bool injected = false;  // this is the call that was made to fail
};

class FaultHost final : public host::Host {
 public:
  explicit FaultHost(host::Host& inner) : inner_(inner) {}

  // The nth call (counted from 1) of the kind meets the fault; every other call goes through.
  void failCall(HostCall call, int nth, Injection injection);
  bool faultInjected() const { return injected_; }

  int count(HostCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  const std::vector<HostEvent>& events() const { return events_; }

  // Handles that the wrapped machine gave out.
  int handlesOpened() const { return opened_; }
  // One line for each handle that was never closed, and for each close of a handle that was not
  // open (closed twice, or never given out); empty when every handle was closed exactly once.
  std::vector<std::string> handleProblems() const;

  host::Status open(std::string_view dosPath, host::Access access, host::Handle& handle) override;
  host::Status create(std::string_view dosPath, host::Handle& handle) override;
  host::Status lock(host::Handle handle, host::Access access) override;
  host::Status read(host::Handle handle, std::span<std::uint8_t> buffer,
                    std::size_t& count) override;
  host::Status write(host::Handle handle, std::span<const std::uint8_t> bytes,
                     std::size_t& count) override;
  host::Status close(host::Handle handle) override;
  host::Status deviceInfo(host::Handle handle, host::DeviceInfo& info) override;
  host::Status setRawMode(host::Handle handle) override { return inner_.setRawMode(handle); }
  bool fileIdentity(host::Handle handle, host::FileIdentity& identity) override {
    return inner_.fileIdentity(handle, identity);
  }
  // Named devices are never made to fail, but their handles are followed like the others.
  host::Status openDevice(host::Device device, host::Access access,
                          const host::SerialSettings& serial, host::Handle& handle) override;

  char currentDrive() override { return inner_.currentDrive(); }
  bool currentDirectory(char drive, std::string& directory) override {
    return inner_.currentDirectory(drive, directory);
  }
  void prepareConsole() override { inner_.prepareConsole(); }
  void startUp() override { inner_.startUp(); }
  bool isConsole(int standardHandle) override { return inner_.isConsole(standardHandle); }
  void writeConsole(std::string_view bytes) override { inner_.writeConsole(bytes); }
  void pauseBeforePrompt() override { inner_.pauseBeforePrompt(); }
  void discardTypedKeys() override { inner_.discardTypedKeys(); }
  void waitForKey() override { inner_.waitForKey(); }

 private:
  // Counts and logs the call; true when it is the one to fail.
  bool strikes(HostCall call, std::string_view path, std::size_t bytes = 0);
  std::string pathOf(host::Handle handle) const;
  void handleGivenOut(host::Handle handle, std::string_view path);

  host::Host& inner_;
  HostCall failingCall_ = HostCall::open;
  int failingNth_ = 0;  // 0: nothing fails
  Injection injection_ = Injection::ioError;
  bool injected_ = false;

  std::array<int, kHostCalls.size()> counts_{};
  std::vector<HostEvent> events_;
  std::map<host::Handle, std::string> live_;  // open handles and the path each was opened on
  int opened_ = 0;
  std::vector<std::string> badCloses_;
};

}  // namespace zk::test
