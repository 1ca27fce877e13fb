/*
 * Each counted call first passes through strikes, which numbers it, logs it and decides whether it
 * is the chosen one; a struck call answers with the chosen status and any other goes on to the
 * wrapped machine. Successful opens enter their handle in live_ and close takes it out, so
 * whatever remains there was never closed. The same map supplies the path under which calls on a
 * handle are logged. The counts run from construction and are not reset, so failCall has to come
 * before the call it is meant to hit.
 */
#include "support/fault_host.h"

namespace zk::test {

using host::DosError;
using host::ExtendedError;
using host::Fault;
using host::Status;

std::string_view name(HostCall call) {
  switch (call) {
    case HostCall::open:
      return "open";
    case HostCall::create:
      return "create";
    case HostCall::read:
      return "read";
    case HostCall::write:
      return "write";
    case HostCall::cut:
      return "cut";
    case HostCall::close:
      return "close";
    case HostCall::deviceInfo:
      return "device information";
    case HostCall::lock:
      return "lock";
  }
  return "?";
}

std::string_view name(Injection injection) {
  switch (injection) {
    case Injection::shortWrite:
      return "short write";
    case Injection::diskFull:
      return "disk full";
    case Injection::accessDenied:
      return "access denied";
    case Injection::sharingViolation:
      return "sharing violation";
    case Injection::writeProtected:
      return "write-protected";
    case Injection::notReady:
      return "not ready";
    case Injection::ioError:
      return "I/O error";
  }
  return "?";
}

bool canHappen(HostCall call, Injection injection) {
  switch (injection) {
    case Injection::shortWrite:
      return call == HostCall::write;
    case Injection::diskFull:
      // The cut is a separate kind, so it is not paired with a full disk although it also goes
      // through write.
      return call == HostCall::write || call == HostCall::create;
    case Injection::accessDenied:
    case Injection::sharingViolation:
      return call != HostCall::deviceInfo;
    case Injection::writeProtected:
    case Injection::notReady:
    case Injection::ioError:
      return true;
  }
  return false;
}

Status injectedStatus(Injection injection) {
  switch (injection) {
    case Injection::shortWrite:
      // The status alone does not show a short write; the caller has to compare the count with
      // what it gave.
      return host::kOk;
    case Injection::diskFull:
      // Seen by a create; a write reports a full disk by taking fewer bytes.
      return Status{DosError::accessDenied, ExtendedError::cannotMakeDirectoryEntry};
    case Injection::accessDenied:
      return Status{DosError::accessDenied};
    case Injection::sharingViolation:
      return Status{DosError::accessDenied, ExtendedError::sharingViolation};
    case Injection::writeProtected:
      return Status{DosError::none, ExtendedError::none, Fault::writeProtected};
    case Injection::notReady:
      return Status{DosError::none, ExtendedError::none, Fault::notReady};
    case Injection::ioError:
      return Status{DosError::none, ExtendedError::none, Fault::other};
  }
  return host::kOk;
}

// The half is rounded down: of 7 bytes 3 are taken, and of 1 byte none, which then looks the same
// as a full disk.
std::size_t bytesTaken(Injection injection, std::size_t n) {
  return injection == Injection::shortWrite ? n / 2 : 0;
}

// Replaces an earlier choice but leaves the counts and injected_ alone: after two reads, an nth of
// 3 hits the next read and an nth of 2 hits nothing.
void FaultHost::failCall(HostCall call, int nth, Injection injection) {
  failingCall_ = call;
  failingNth_ = nth;
  injection_ = injection;
}

std::vector<std::string> FaultHost::handleProblems() const {
  std::vector<std::string> problems = badCloses_;
  for (const auto& [handle, path] : live_) {
    problems.push_back("handle " + std::to_string(handle) + " on " + path + " never closed");
  }
  return problems;
}

bool FaultHost::strikes(HostCall call, std::string_view path, std::size_t bytes) {
  // Counted before the comparison, so the first call of a kind is number 1; a struck call uses up
  // its number too.
  const int nth = ++counts_[static_cast<std::size_t>(call)];
  const bool strike = failingNth_ != 0 && call == failingCall_ && nth == failingNth_;
  if (strike) injected_ = true;
  // Logged before the wrapped machine is asked, so a call that it refuses by itself is in the log
  // as well, with injected false.
  events_.push_back({call, std::string(path), bytes, strike});
  return strike;
}

std::string FaultHost::pathOf(host::Handle handle) const {
  const auto it = live_.find(handle);
  // An unknown handle gets a placeholder, so that a call made after the close can still be logged
  // and passed on.
  return it == live_.end() ? "<handle " + std::to_string(handle) + " not open>" : it->second;
}

void FaultHost::handleGivenOut(host::Handle handle, std::string_view path) {
  ++opened_;
  // The new path replaces the old one below, so this line is the only trace of the first opening.
  if (live_.contains(handle)) {
    badCloses_.push_back("handle " + std::to_string(handle) + " given out again while open");
  }
  live_[handle] = std::string(path);
}

Status FaultHost::open(std::string_view dosPath, host::Access access, host::Handle& handle) {
  // A struck open gives out no handle and leaves the caller's variable as it was.
  if (strikes(HostCall::open, dosPath)) return injectedStatus(injection_);
  const Status status = inner_.open(dosPath, access, handle);
  if (status.ok()) handleGivenOut(handle, dosPath);
  return status;
}

Status FaultHost::create(std::string_view dosPath, host::Handle& handle) {
  if (strikes(HostCall::create, dosPath)) return injectedStatus(injection_);
  const Status status = inner_.create(dosPath, handle);
  if (status.ok()) handleGivenOut(handle, dosPath);
  return status;
}

Status FaultHost::lock(host::Handle handle, host::Access access) {
  if (strikes(HostCall::lock, pathOf(handle))) return injectedStatus(injection_);
  return inner_.lock(handle, access);
}

Status FaultHost::read(host::Handle handle, std::span<std::uint8_t> buffer, std::size_t& count) {
  if (strikes(HostCall::read, pathOf(handle), buffer.size())) return injectedStatus(injection_);
  return inner_.read(handle, buffer, count);
}

Status FaultHost::write(host::Handle handle, std::span<const std::uint8_t> bytes,
                        std::size_t& count) {
  const HostCall call = bytes.empty() ? HostCall::cut : HostCall::write;
  if (!strikes(call, pathOf(handle), bytes.size())) return inner_.write(handle, bytes, count);
  if (call == HostCall::write &&
      (injection_ == Injection::shortWrite || injection_ == Injection::diskFull)) {
    // The bytes that fit reach the file; a write of none must not become a cut.
    const std::size_t taken = bytesTaken(injection_, bytes.size());
    count = 0;
    // With a short write, 512 bytes pass on 256; a single byte passes on none and ends here.
    if (taken == 0) return host::kOk;
    return inner_.write(handle, bytes.first(taken), count);
  }
  return injectedStatus(injection_);
}

Status FaultHost::close(host::Handle handle) {
  // Taken before the erase, after which the log would show only the placeholder.
  const std::string path = pathOf(handle);
  const bool strike = strikes(HostCall::close, path);
  if (live_.erase(handle) == 0) {
    badCloses_.push_back("close of handle " + std::to_string(handle) + " that is not open");
  }
  // A failed close still lets the handle go, on DOS as on POSIX.
  const Status status = inner_.close(handle);
  return strike ? injectedStatus(injection_) : status;
}

Status FaultHost::openDevice(host::Device device, host::Access access,
                             const host::SerialSettings& serial, host::Handle& handle) {
  // Opening a device is neither counted nor logged, but later calls on its handle are.
  const Status status = inner_.openDevice(device, access, serial, handle);
  if (status.ok()) {
    handleGivenOut(handle, "device " + std::to_string(static_cast<int>(device)));
  }
  return status;
}

Status FaultHost::deviceInfo(host::Handle handle, host::DeviceInfo& info) {
  if (strikes(HostCall::deviceInfo, pathOf(handle))) return injectedStatus(injection_);
  return inner_.deviceInfo(handle, info);
}

}  // namespace zk::test
