/*
 * Turns a DOS path into a host path by walking it component by component, matching each one
 * against the directory reached so far. mapDosPath drives the walk, lookUp chooses the host entry,
 * and dosAlias supplies the short form that entries are compared by. The last component is then
 * checked against the reserved device names, for which devicePaths lists the host files. Nothing
 * is remembered between calls, so each mapping reflects the directories as they are at that
 * moment.
 */
#include "host/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace zk::host {
namespace {

constexpr std::size_t kNamePartLimit = 8;
constexpr std::size_t kExtensionLimit = 3;

struct DeviceName {
  std::string_view name;
  DosDevice device;
};

// The names must be in upper case, since dosDeviceName upper-cases only the component it compares
// with them.
constexpr DeviceName kDeviceNames[] = {
    {"NUL", DosDevice::nul},   {"CON", DosDevice::con},   {"AUX", DosDevice::aux},
    {"PRN", DosDevice::prn},   {"COM1", DosDevice::com1}, {"COM2", DosDevice::com2},
    {"COM3", DosDevice::com3}, {"COM4", DosDevice::com4}, {"LPT1", DosDevice::lpt1},
    {"LPT2", DosDevice::lpt2}, {"LPT3", DosDevice::lpt3},
};

// Changes ASCII letters only, whatever the locale; bytes from 128 up pass unchanged.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes that no DOS name component may hold.
bool isBadByte(unsigned char b) {
  // The parameter is unsigned so that bytes from 128 up do not count as negative and fail this
  // test.
  if (b < 32) return true;
  switch (b) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '\\':
    case '/':
      return true;
    default:
      return false;
  }
}

bool hasLowerCase(std::string_view s) {
  for (char c : s) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

std::string joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // An empty directory gets no slash, which would turn a relative name into one from the root: ""
  // and "A" give "A", "/" and "A" give "/A".
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool entryExists(const std::string& path) {
  struct stat st;
  // Links are not followed, so a link whose target is missing still counts as an entry.
  return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Finds the host entry that a component denotes in one directory. directoryKnown turns false once
// a directory cannot be read, so the components below it are taken as they are.
std::string lookUp(std::string_view directory, std::string_view component, bool& directoryKnown) {
  // "." and ".." go to the host as they are; dosAlias refuses names with a leading dot, so a
  // search could not find them.
  if (!directoryKnown || component == "." || component == "..") return std::string(component);
  const std::string listed = directory.empty() ? std::string(".") : std::string(directory);
  // The exact name is tried first, so it wins over another entry's alias and spares reading the
  // directory.
  if (entryExists(joined(listed, component))) return std::string(component);
  std::unique_ptr<DIR, DirCloser> dir(opendir(listed.c_str()));
  if (!dir) {
    directoryKnown = false;
    return std::string(component);
  }
  // An alias is upper case: a component with a small letter can only have matched exactly.
  if (hasLowerCase(component)) return std::string(component);
  std::string best;
  bool found = false;
  std::string alias;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (!dosAlias(name, alias) || alias != component) continue;
    // The order of readdir is unspecified, so the smallest name is kept to make the choice
    // repeatable. "longfilename1" and "longfilename2" both have the alias "LONGFILE.NAM", and the
    // first of them is taken.
    if (!found || name < best) {
      best = name;
      found = true;
    }
  }
  return found ? best : std::string(component);
}

}  // namespace

// The span points into paths, which must outlive it. DosDevice::none gives an empty span.
std::span<const std::string> devicePaths(DosDevice device, const DevicePaths& paths) {
  switch (device) {
    case DosDevice::nul:
      return {&paths.null, 1};
    case DosDevice::con:
      return {&paths.terminal, 1};
    case DosDevice::aux:
    case DosDevice::com1:
      return {&paths.serialPorts[0], 1};
    case DosDevice::com2:
      return {&paths.serialPorts[1], 1};
    case DosDevice::com3:
      return {&paths.serialPorts[2], 1};
    case DosDevice::com4:
      return {&paths.serialPorts[3], 1};
    case DosDevice::prn:
    case DosDevice::lpt1:
      return paths.printers[0];
    case DosDevice::lpt2:
      return paths.printers[1];
    case DosDevice::lpt3:
      return paths.printers[2];
    case DosDevice::none:
      break;
  }
  return {};
}

bool isSerialPort(DosDevice device) {
  switch (device) {
    case DosDevice::aux:
    case DosDevice::com1:
    case DosDevice::com2:
    case DosDevice::com3:
    case DosDevice::com4:
      return true;
    default:
      return false;
  }
}

DosDevice dosDeviceName(std::string_view component) {
  // Without a dot, find gives npos and the whole component is compared; "nul.txt" is compared as
  // "nul" and names the device.
  const std::string_view name = component.substr(0, component.find('.'));
  for (const DeviceName& d : kDeviceNames) {
    if (d.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = upper(name[i]) == d.name[i];
    if (same) return d.device;
  }
  return DosDevice::none;
}

// The alias is complete only when the result is true; after false it may hold the part built so
// far. "scoreboard.txt" is refused, because its ninth character has already opened the extension
// when the real dot comes.
bool dosAlias(std::string_view entry, std::string& alias) {
  alias.clear();
  if (entry.empty() || entry.front() == '.') return false;
  bool inExtension = false;
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
  for (char c : entry) {
    if (isBadByte(static_cast<unsigned char>(c))) return false;
    if (c == '.') {
      // The dot put in front of a ninth character counts: a dot after it is a second one.
      if (inExtension) return false;
      inExtension = true;
      alias += '.';
      continue;
    }
    // The ninth character is not lost but becomes the first of the extension: "scoreboard" gives
    // "SCOREBOA.RD".
    if (!inExtension && nameLength == kNamePartLimit) {
      inExtension = true;
      alias += '.';
    }
    if (!inExtension) {
      ++nameLength;
      alias += upper(c);
    } else if (extensionLength < kExtensionLimit) {
      ++extensionLength;
      alias += upper(c);
    }
  }
  return true;
}

HostPath mapDosPath(std::string_view dosPath, std::string_view base) {
  HostPath result;
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':' && isLetter(rest[0])) {
    // The host file system is drive C:, the only one.
    if (upper(rest[0]) != 'C') {
      result.error = DosError::pathNotFound;
      return result;
    }
    rest.remove_prefix(2);
  }
  // After "C:" is removed, "C:\GAME" starts at the root but "C:GAME" starts at base. An empty rest
  // yields base itself.
  std::string path = !rest.empty() && isSeparator(rest.front()) ? "/" : std::string(base);
  const bool trailingSeparator = !rest.empty() && isSeparator(rest.back());

  bool directoryKnown = true;
  std::string_view last;
  // Stays one component behind path, so that for a device name it is the directory the name was
  // given in.
  std::string parent = path;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    // Two separators in a row leave an empty component, which is skipped.
    if (component.empty()) continue;
    parent = path;
    last = component;
    // The search uses the path already resolved, so each component is looked up in the host
    // directory that the earlier ones led to.
    path = joined(path, lookUp(path, component, directoryKnown));
  }

  // A trailing separator asks for a directory, so "NUL\" is not taken as the device.
  if (!trailingSeparator && !last.empty()) {
    result.device = dosDeviceName(last);
    if (result.device != DosDevice::none) {
      result.path = parent.empty() ? std::string(".") : parent;
      return result;
    }
  }
  // The walk drops the final separator; putting it back makes the host treat the path as a
  // directory.
  if (trailingSeparator && !path.empty() && path.back() != '/') path += '/';
  result.path = std::move(path);
  return result;
}

}  // namespace zk::host
