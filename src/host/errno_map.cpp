/*
 * Translates the host's errno values into the Status that DOS would have given. Each service has
 * its own function, which first settles the values with a special meaning for that service and
 * leaves the rest to commonStatus. Locking and writing can also turn an errno into kOk.
 */
#include "host/errno_map.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace zk::host {
namespace {

// A Status built here carries an error or a fault, not both: this one leaves the fault at none,
// and critical leaves the error at none.
constexpr Status dos(DosError error, ExtendedError extended = ExtendedError::none) {
  return Status{error, extended, Fault::none};
}

constexpr Status critical(Fault fault) {
  return Status{DosError::none, ExtendedError::none, fault};
}

// What an errno means whatever the service: the error classes, and the faults that DOS would have
// signalled as critical errors.
Status commonStatus(int error, bool characterDevice) {
  switch (error) {
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return dos(DosError::pathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
      return dos(DosError::accessDenied);
    case EMFILE:
    case ENFILE:
      return dos(DosError::tooManyOpenFiles);
    case EROFS:
      return critical(Fault::writeProtected);
    case ENOMEDIUM:
      return critical(Fault::notReady);
    case EMEDIUMTYPE:
      return critical(Fault::unknownMedia);
    case ENXIO:
    case ENODEV:
      return critical(Fault::unknownUnit);
    case EIO:
      return critical(Fault::other);
    case ENOSPC:
      // Only a device runs out of paper; for a file this value falls through to DosError::other
      // unless the calling function has dealt with it before.
      if (characterDevice) return critical(Fault::outOfPaper);
      break;
    case ETIMEDOUT:
      if (characterDevice) return critical(Fault::notReady);
      break;
    default:
      break;
  }
  return dos(DosError::other);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a directory counts as one.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory that would hold the file, as the host would look for it.
std::string parentDirectory(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // "/A/B" gives "/A", "/A" gives "/", and a bare "A" gives the working directory.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

Status fileOpenStatus(int error, std::string_view hostPath, bool creating) {
  if (error == ENOENT) {
    // ENOENT does not tell whether the file or a directory above it is missing, so the parent is
    // examined.
    return dos(isDirectory(parentDirectory(hostPath)) ? DosError::fileNotFound
                                                      : DosError::pathNotFound);
  }
  if (creating && (error == ENOSPC || error == EDQUOT)) {
    return dos(DosError::accessDenied, ExtendedError::cannotMakeDirectoryEntry);
  }
  return commonStatus(error, false);
}

Status deviceOpenStatus(int error) {
  if (error == ENOENT) return critical(Fault::unknownUnit);
  return commonStatus(error, true);
}

Status handleStatus(int error, bool characterDevice) {
  return commonStatus(error, characterDevice);
}

Status lockStatus(int error) {
  switch (error) {
    case EAGAIN:
    case EACCES:
      // Here EACCES means that another holder has the lock, so it is taken before commonStatus can
      // report it without the sharing violation.
      return dos(DosError::accessDenied, ExtendedError::sharingViolation);
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS:
      // These values are treated as locking being unavailable, and the file is used without a
      // lock.
      return kOk;
    default:
      return commonStatus(error, false);
  }
}

Status writeStatus(int error, bool characterDevice, bool& shortWrite) {
  shortWrite = false;
  // A full disk is reported as success with shortWrite set, so the caller must test the flag as
  // well as the Status.
  if (!characterDevice && (error == ENOSPC || error == EDQUOT || error == EFBIG)) {
    shortWrite = true;
    return kOk;
  }
  if (error == EPIPE) return dos(DosError::accessDenied);
  return commonStatus(error, characterDevice);
}

}  // namespace zk::host
