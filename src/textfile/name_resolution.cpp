#include "textfile/name_resolution.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "errors/error_codes.h"
#include "errors/run_error.h"
#include "textfile/named_device.h"

namespace zk::textfile {
namespace {

// The work area holds 129 bytes of path (and, in the original, its terminating 0).
constexpr std::size_t kMaxPathLength = 129;
// The root separator, right after "X:", is never removed.
constexpr std::size_t kRoot = 2;
constexpr std::size_t kNameChars = 8;
constexpr std::size_t kExtensionChars = 3;

constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

constexpr bool isBadByte(char c) {
  return static_cast<unsigned char>(c) < 32 ||
         std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

std::int8_t namedDeviceCode(std::string_view name) {
  if (name.size() <= kDeviceNameLength || name[kDeviceNameLength] != kDeviceNameEnd) return 0;
  for (const NamedDevice& device : kNamedDevices) {
    bool same = true;
    for (std::size_t i = 0; i < kDeviceNameLength; ++i) {
      same = same && upperCase(name[i]) == device.name[i];
    }
    if (same) return device.code;
  }
  return 0;
}

// Builds the normalized path one byte at a time, as the work area of the original did.
//
// Where the rules leave room, this is what a path means here:
// - Two separators in a row stay in the path (the host skips the empty component). An empty
//   component is no directory, so ".." passes over it to the component before; a trailing
//   separator stays as well.
// - "." and ".." followed by a separator take that separator with them; at the end of the name
//   they take the separator before them instead, except the root's.
// - The length limit holds for the path after every component that stays in it, so a name whose
//   path passes 129 bytes on the way is refused even if a later ".." shortens it again.
// - A dot after the ninth character of a name moved into the extension is a second dot.
// - Bytes that the extension drops are still tested for bad bytes and dots.
// - "*" and "?" are tested in the last component of the finished path, so a wildcard in a
//   directory ahead of it is left to the file system.
class PathBuilder {
 public:
  PathBuilder(char drive, char rootSeparator) : path_{drive, ':', rootSeparator} {
    path_.reserve(kMaxPathLength + 1 + kNameChars + 1 + kExtensionChars);
  }

  void take(std::string_view bytes) {
    for (char c : bytes) take(c);
  }

  void take(char c) {
    if (isSeparator(c)) {
      if (!endComponent(false)) path_ += c;
      startComponent();
    } else {
      takeComponentByte(c);
    }
  }

  // The current directory stands as the host reports it: the names of the machine's own
  // directories need not be DOS names, and are found by their exact names.
  void takeDirectory(std::string_view directory) {
    if (!directory.empty()) {
      path_.append(directory);
      path_ += '\\';
    }
    startComponent();
  }

  std::string finish() {
    endComponent(true);
    const std::size_t last = path_.find_last_of("\\/") + 1;
    if (path_.find_first_of("*?", last) != std::string::npos) raiseRunError(err::badFileName);
    return std::move(path_);
  }

 private:
  void startComponent() {
    start_ = path_.size();
    given_ = 0;
    nameChars_ = 0;
    extensionChars_ = 0;
    dotted_ = false;
    inExtension_ = false;
  }

  void takeComponentByte(char c) {
    ++given_;
    if (c == '.') {
      if (given_ == 1) {
        dotted_ = true;
      } else if (dotted_ ? given_ > 2 : inExtension_) {
        raiseRunError(err::badFileName);  // "...", or a second dot
      }
      inExtension_ = true;
      path_ += c;
      return;
    }
    if (dotted_ || isBadByte(c)) raiseRunError(err::badFileName);
    c = upperCase(c);
    if (!inExtension_) {
      if (nameChars_ < kNameChars) {
        ++nameChars_;
        path_ += c;
        return;
      }
      inExtension_ = true;
      path_ += '.';
    }
    if (extensionChars_ < kExtensionChars) {
      ++extensionChars_;
      path_ += c;
    }
  }

  // True when the component was "." or ".." and has been removed.
  bool endComponent(bool atEnd) {
    if (dotted_ && given_ == 1) {
      path_.resize(atEnd && start_ - 1 > kRoot ? start_ - 1 : start_);
      return true;
    }
    if (dotted_ && given_ == 2) {
      std::size_t separator = start_ - 1;
      while (separator > kRoot && isSeparator(path_[separator - 1])) --separator;
      if (separator == kRoot) raiseRunError(err::badFileName);  // above the root
      std::size_t begin = separator;
      while (!isSeparator(path_[begin - 1])) --begin;
      path_.resize(atEnd && begin - 1 > kRoot ? begin - 1 : begin);
      return true;
    }
    if (path_.size() > kMaxPathLength) raiseRunError(err::badFileName);
    return false;
  }

  std::string path_;
  std::size_t start_ = kRoot + 1;  // where the current component begins in path_
  std::size_t given_ = 0;          // its bytes as given, dropped ones included
  std::size_t nameChars_ = 0;
  std::size_t extensionChars_ = 0;
  bool dotted_ = false;  // it begins with "."
  bool inExtension_ = false;
};

}  // namespace

ResolvedName resolveChannelName(std::string_view name, host::Host& host) {
  if (const std::int8_t device = namedDeviceCode(name); device != 0) {
    return ResolvedName{device, {}};
  }

  std::string_view rest = name;
  char drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = upperCase(rest[0]);
    rest.remove_prefix(2);
  } else {
    drive = upperCase(host.currentDrive());
  }

  const bool relative = rest.empty() || !isSeparator(rest.front());
  std::string directory;
  if (relative && !host.currentDirectory(drive, directory)) {
    raiseRunError(err::deviceUnavailable);
  }

  PathBuilder path(drive, relative ? '\\' : rest.front());
  if (relative) {
    path.takeDirectory(directory);
  } else {
    rest.remove_prefix(1);
  }
  path.take(rest);
  return ResolvedName{0, path.finish()};
}

}  // namespace zk::textfile
