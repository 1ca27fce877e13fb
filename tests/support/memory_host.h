// An in-memory machine for tests: files are byte strings under their exact DOS path, every call
// is recorded, and any call can be made to fail.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"

namespace zk::test {

enum class Call { open, create, lock, read, write, close, deviceInfo, setRawMode, openDevice };

struct CallRecord {
  Call call;
  std::string path;       // open and create
  std::size_t bytes = 0;  // read: asked; write: given (0 is the cut)
};

class MemoryHost : public host::Host {
 public:
  struct File {
    std::string bytes;
    bool characterDevice = false;
    bool console = false;
  };

  std::map<std::string, File> files;
  std::vector<CallRecord> calls;
  // What writeConsole received, with the key prompt's steps shown as <pause>, <discard>, <key>.
  std::string report;
  int consolePrepared = 0;  // how many times prepareConsole ran
  int startUps = 0;
  bool stdinConsole = false;
  bool stdoutConsole = false;
  char drive = 'C';
  std::string directory;  // current directory of drive C, without "\" at either end
  // Consulted before every call; a failing status is returned instead of doing the call.
  std::function<host::Status(const CallRecord&)> inject;
  // For writes: how many of the given bytes to take (default all).
  std::function<std::size_t(const CallRecord&)> writeLimit;

  std::string& contents(const std::string& path) { return files.at(path).bytes; }
  // Where a named device's bytes live: a file of this name, which must exist for the device to
  // be there.
  static std::string devicePath(host::Device device);
  host::SerialSettings lastSerialSettings;
  int openHandles() const { return static_cast<int>(handles_.size()); }
  // The number of calls of a kind.
  int count(Call call) const;

  host::Status open(std::string_view dosPath, host::Access access, host::Handle& handle) override;
  host::Status create(std::string_view dosPath, host::Handle& handle) override;
  host::Status lock(host::Handle handle, host::Access access) override;
  host::Status read(host::Handle handle, std::span<std::uint8_t> buffer,
                    std::size_t& count) override;
  host::Status write(host::Handle handle, std::span<const std::uint8_t> bytes,
                     std::size_t& count) override;
  host::Status close(host::Handle handle) override;
  host::Status deviceInfo(host::Handle handle, host::DeviceInfo& info) override;
  host::Status setRawMode(host::Handle handle) override;
  bool fileIdentity(host::Handle handle, host::FileIdentity& identity) override;
  host::Status openDevice(host::Device device, host::Access access,
                          const host::SerialSettings& serial, host::Handle& handle) override;
  char currentDrive() override { return drive; }
  bool currentDirectory(char d, std::string& dir) override;
  void prepareConsole() override { ++consolePrepared; }
  void startUp() override { ++startUps; }
  bool isConsole(int standardHandle) override {
    return standardHandle == 0 ? stdinConsole : stdoutConsole;
  }
  void writeConsole(std::string_view bytes) override { report.append(bytes); }
  void pauseBeforePrompt() override { report.append("<pause>"); }
  void discardTypedKeys() override { report.append("<discard>"); }
  void waitForKey() override { report.append("<key>"); }

 private:
  struct OpenFile {
    std::string path;
    std::size_t position = 0;
  };
  host::Status record(CallRecord rec);

  std::map<host::Handle, OpenFile> handles_;
  host::Handle next_ = 10;
};

}  // namespace zk::test
