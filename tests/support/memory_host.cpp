/*
 * Serves the host calls from a map of byte strings. Calls that return a Status go through record,
 * which logs them before asking inject, so a refused call is in the log too; only the close of an
 * unknown handle skips inject. The bytes belong to the path and the position to the handle, so two
 * handles on one file share its content but move separately. Handle numbers count upward and are
 * not reused, so an old number cannot come to mean a newer file.
 */
#include "support/memory_host.h"

#include <algorithm>

namespace zk::test {

using host::DosError;
using host::Status;

int MemoryHost::count(Call call) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const CallRecord& r) { return r.call == call; }));
}

Status MemoryHost::record(CallRecord rec) {
  calls.push_back(rec);
  if (inject) return inject(calls.back());
  return host::kOk;
}

Status MemoryHost::open(std::string_view dosPath, host::Access, host::Handle& handle) {
  // An injected status wins over the check for the file, so a test can choose the error whether or
  // not the file exists.
  if (Status s = record({Call::open, std::string(dosPath)}); !s.ok()) return s;
  if (!files.contains(std::string(dosPath))) return Status{DosError::fileNotFound};
  handle = next_++;
  handles_[handle] = OpenFile{std::string(dosPath)};
  return host::kOk;
}

Status MemoryHost::create(std::string_view dosPath, host::Handle& handle) {
  if (Status s = record({Call::create, std::string(dosPath)}); !s.ok()) return s;
  // Indexing makes a missing file; an existing one loses its bytes but keeps its device flags.
  files[std::string(dosPath)].bytes.clear();
  handle = next_++;
  handles_[handle] = OpenFile{std::string(dosPath)};
  return host::kOk;
}

Status MemoryHost::lock(host::Handle handle, host::Access) {
  return record({Call::lock, handles_.at(handle).path});
}

Status MemoryHost::read(host::Handle handle, std::span<std::uint8_t> buffer, std::size_t& count) {
  OpenFile& f = handles_.at(handle);
  if (Status s = record({Call::read, f.path, buffer.size()}); !s.ok()) return s;
  const std::string& bytes = files.at(f.path).bytes;
  // The inner min keeps the unsigned subtraction from wrapping. With 1300 bytes, position 1024 and
  // room for 512, count is 276; at the end it is 0, with an ok status.
  count = std::min(buffer.size(), bytes.size() - std::min(bytes.size(), f.position));
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(f.position), count, buffer.begin());
  f.position += count;
  return host::kOk;
}

Status MemoryHost::write(host::Handle handle, std::span<const std::uint8_t> bytes,
                         std::size_t& count) {
  OpenFile& f = handles_.at(handle);
  CallRecord rec{Call::write, f.path, bytes.size()};
  if (Status s = record(rec); !s.ok()) return s;
  std::string& data = files.at(f.path).bytes;
  if (bytes.empty()) {
    // The min lets a cut shorten the file but not lengthen it.
    data.resize(std::min(data.size(), f.position));
    count = 0;
    return host::kOk;
  }
  count = writeLimit ? std::min(bytes.size(), writeLimit(rec)) : bytes.size();
  // The file only grows here: writing over its beginning leaves the old tail in place until a cut.
  if (data.size() < f.position + count) data.resize(f.position + count);
  std::copy_n(bytes.begin(), count, data.begin() + static_cast<std::ptrdiff_t>(f.position));
  f.position += count;
  return host::kOk;
}

Status MemoryHost::close(host::Handle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    calls.push_back({Call::close, "<not open>"});
    return Status{DosError::other};
  }
  // A copy, because the erase destroys the entry that holds the path.
  const std::string path = it->second.path;
  handles_.erase(it);  // a failed close still lets the handle go, as DOS does
  return record({Call::close, path});
}

Status MemoryHost::deviceInfo(host::Handle handle, host::DeviceInfo& info) {
  const std::string& path = handles_.at(handle).path;
  if (Status s = record({Call::deviceInfo, path}); !s.ok()) return s;
  const File& f = files.at(path);
  info = {f.characterDevice, f.console, f.console};
  return host::kOk;
}

Status MemoryHost::setRawMode(host::Handle handle) {
  return record({Call::setRawMode, handles_.at(handle).path});
}

bool MemoryHost::fileIdentity(host::Handle handle, host::FileIdentity& identity) {
  const std::string& path = handles_.at(handle).path;
  if (files.at(path).characterDevice) return false;
  // The identity depends on the path alone, so two handles on one file compare equal.
  identity = {1, std::hash<std::string>{}(path)};
  return true;
}

std::string MemoryHost::devicePath(host::Device device) {
  return "<device " + std::to_string(static_cast<int>(device)) + ">";
}

Status MemoryHost::openDevice(host::Device device, host::Access, const host::SerialSettings& serial,
                              host::Handle& handle) {
  const std::string path = devicePath(device);
  if (Status s = record({Call::openDevice, path}); !s.ok()) return s;
  // A missing device is reported as a fault, where a missing file gives a DOS error.
  if (!files.contains(path))
    return Status{DosError::none, host::ExtendedError::none, host::Fault::unknownUnit};
  lastSerialSettings = serial;
  handle = next_++;
  handles_[handle] = OpenFile{path};
  return host::kOk;
}

bool MemoryHost::currentDirectory(char d, std::string& dir) {
  if (d != drive) return false;
  dir = directory;
  return true;
}

}  // namespace zk::test
