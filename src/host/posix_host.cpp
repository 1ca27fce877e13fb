#include "host/posix_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include "host/errno_map.h"

namespace zk::host {
namespace {

constexpr int kOpenFlags = O_NOCTTY | O_CLOEXEC;

// Bright white on black, the screen erased in that colour, the cursor top-left.
constexpr std::string_view kConsolePreparation = "\x1b[0;1;37;40m\x1b[2J\x1b[H";

int accessFlags(Access access) {
  return access == Access::readOnly ? O_RDONLY : O_WRONLY;
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool isCharacterDevice(Handle handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
}

bool isRegularFile(Handle handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes everything that can be written; what cannot is given up, as nobody is left to tell.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The cut: the current position becomes the end of a regular file. A pipe, a FIFO, a socket or a
// device has nothing to cut.
Status cutAtPosition(Handle handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return handleStatus(errno, false);
  if (!S_ISREG(st.st_mode)) return kOk;
  const off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0) return handleStatus(errno, false);
  int result;
  do {
    result = ftruncate(handle, position);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? kOk : handleStatus(errno, false);
}

}  // namespace

void ignoreSigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

PosixHost::PosixHost(DevicePaths devices) : devices_(std::move(devices)) {
  ignoreSigpipe();
}

Status PosixHost::open(std::string_view dosPath, Access access, Handle& handle) {
  handle = -1;
  const HostPath target = mapDosPath(dosPath);
  if (target.error != DosError::none) return Status{target.error};
  if (target.device != DosDevice::none) return openDeviceFile(target, access, handle);
  const int fd = openRetrying(target.path.c_str(), accessFlags(access) | kOpenFlags);
  if (fd < 0) return fileOpenStatus(errno, target.path, false);
  // A directory opens for reading on the host but never was a file to DOS.
  if (access == Access::readOnly) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Status{DosError::accessDenied};
    }
  }
  handle = fd;
  return kOk;
}

Status PosixHost::create(std::string_view dosPath, Handle& handle) {
  handle = -1;
  const HostPath target = mapDosPath(dosPath);
  if (target.error != DosError::none) return Status{target.error};
  // A device is there or not; it is never made.
  if (target.device != DosDevice::none) return openDeviceFile(target, Access::writeOnly, handle);
  // The file does not exist yet, so nothing is truncated; the mode is 0666 less the umask.
  const int fd = openRetrying(target.path.c_str(), O_WRONLY | O_CREAT | kOpenFlags, 0666);
  if (fd < 0) return fileOpenStatus(errno, target.path, true);
  handle = fd;
  return kOk;
}

Status PosixHost::openDeviceFile(const HostPath& target, Access access, Handle& handle) {
  // A device name is found in every directory that exists, and in no other.
  if (!isDirectory(target.path)) return Status{DosError::pathNotFound};
  return openFirstDevice(devicePaths(target.device, devices_), access, isSerialPort(target.device),
                         handle);
}

Status PosixHost::openFirstDevice(std::span<const std::string> candidates, Access access,
                                  bool serial, Handle& handle) {
  // A serial port is opened without waiting for a carrier, then used blocking like any file.
  const int flags = accessFlags(access) | kOpenFlags | (serial ? O_NONBLOCK : 0);
  int missing = ENOENT;
  for (const std::string& path : candidates) {
    const int fd = openRetrying(path.c_str(), flags);
    if (fd >= 0) {
      if (serial) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      handle = fd;
      return kOk;
    }
    // A candidate that is not there, or has no unit behind it, gives way to the next.
    if (errno != ENOENT && errno != ENXIO && errno != ENODEV) return deviceOpenStatus(errno);
    missing = errno;
  }
  return deviceOpenStatus(missing);
}

Status PosixHost::lock(Handle handle, Access access) {
  struct stat st;
  if (fstat(handle, &st) != 0) return handleStatus(errno, false);
  // Only a file on disk is shared; devices and pipes take no lock.
  if (!S_ISREG(st.st_mode)) return kOk;
  struct flock region {};
  region.l_type = access == Access::readOnly ? F_RDLCK : F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;  // the whole file, however long it grows
  int result;
  do {
    result = fcntl(handle, F_OFD_SETLK, &region);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? kOk : lockStatus(errno);
}

Status PosixHost::read(Handle handle, std::span<std::uint8_t> buffer, std::size_t& count) {
  count = 0;
  if (isKeyboard(handle)) return readKeyboard(handle, buffer, count);
  ssize_t n;
  do {
    n = ::read(handle, buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    return handleStatus(error, isCharacterDevice(handle));
  }
  count = static_cast<std::size_t>(n);
  return kOk;
}

Status PosixHost::write(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& count) {
  count = 0;
  if (bytes.empty()) return cutAtPosition(handle);
  if (screens_.contains(handle)) return writeScreen(handle, bytes, count);
  return writeDescriptor(handle, bytes, count);
}

Status PosixHost::writeDescriptor(Handle handle, std::span<const std::uint8_t> bytes,
                                  std::size_t& count) {
  count = 0;
  while (count < bytes.size()) {
    const ssize_t n = ::write(handle, bytes.data() + count, bytes.size() - count);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      bool shortWrite = false;
      // A short write reports the bytes taken with an ok status; the caller decides what it means.
      return writeStatus(error, isCharacterDevice(handle), shortWrite);
    }
    count += static_cast<std::size_t>(n);
    // A disk file that takes less is full; a pipe or device that takes less is merely busy.
    if (n == 0 || (count < bytes.size() && isRegularFile(handle))) break;
  }
  return kOk;
}

Status PosixHost::close(Handle handle) {
  if (const auto keyboard = keyboards_.find(handle); keyboard != keyboards_.end()) {
    handle = keyboard->second;
    keyboards_.erase(keyboard);
    if (handle < 0) return kOk;  // never read, never opened
  }
  screens_.erase(handle);
  const bool characterDevice = isCharacterDevice(handle);
  // The handle is gone after an interrupted close on this host: that is a completed close.
  if (::close(handle) != 0 && errno != EINTR) return handleStatus(errno, characterDevice);
  return kOk;
}

Status PosixHost::deviceInfo(Handle handle, DeviceInfo& info) {
  info = DeviceInfo{};
  struct stat st;
  if (fstat(handle, &st) != 0) return handleStatus(errno, false);
  info.characterDevice = S_ISCHR(st.st_mode);
  if (info.characterDevice && isatty(handle)) {
    info.consoleInput = true;
    info.consoleOutput = true;
  }
  return kOk;
}

Status PosixHost::setRawMode(Handle /*handle*/) {
  // The host hands bytes through unchanged already; there is no cooked mode to leave.
  return kOk;
}

bool PosixHost::fileIdentity(Handle handle, FileIdentity& identity) {
  struct stat st;
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

char PosixHost::currentDrive() {
  return 'C';
}

bool PosixHost::currentDirectory(char drive, std::string& directory) {
  if (drive != 'C' && drive != 'c') return false;
  std::string cwd(256, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return false;
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  std::string_view path(cwd);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  directory.assign(path);
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  return true;
}

void PosixHost::prepareConsole() {
  if (isatty(STDOUT_FILENO)) {
    writeAll(STDOUT_FILENO, kConsolePreparation);
    return;
  }
  const int fd = openRetrying(devices_.terminal.c_str(), O_WRONLY | kOpenFlags);
  if (fd < 0) return;  // no display: nothing to prepare
  writeAll(fd, kConsolePreparation);
  ::close(fd);
}

void PosixHost::writeConsole(std::string_view bytes) {
  writeAll(STDOUT_FILENO, bytes);
}

}  // namespace zk::host
