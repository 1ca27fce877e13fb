/*
 * Turns the status of a refused host call into an error number, for opens and for transfers on an
 * open channel. Both paths look at the fault first and share one mapping for it; only a status
 * without a fault is judged by its other codes. Nothing is raised or stored here.
 */
#include "textfile/host_failures.h"

#include "errors/error_codes.h"

namespace zk::textfile {
namespace {

using host::DosError;
using host::ExtendedError;
using host::Fault;

bool isSharingConflict(const host::Status& status) {
  return status.extended == ExtendedError::sharingViolation ||
         status.extended == ExtendedError::lockViolation;
}

}  // namespace

ErrorCode criticalFaultError(const host::Status& status, bool diskFault) {
  if (isSharingConflict(status)) return err::permissionDenied;
  switch (status.fault) {
    case Fault::writeProtected:
      return err::permissionDenied;
    case Fault::unknownUnit:
      return err::deviceUnavailable;
    case Fault::notReady:
      return diskFault ? err::diskNotReady : err::deviceTimeout;
    case Fault::unknownMedia:
      return diskFault ? err::diskMediaError : err::deviceIoError;
    case Fault::outOfPaper:
      return err::outOfPaper;
    case Fault::writeFault:
      return err::deviceFault;
    // Both callers below filter out none, so it gets here only from a direct call.
    case Fault::none:
    case Fault::other:
      break;
  }
  return err::deviceIoError;
}

ErrorCode openFailureError(OpenStep step, const host::Status& status) {
  // No channel is passed in, so a fault during an open counts as a disk fault.
  if (status.fault != Fault::none) return criticalFaultError(status, true);
  // The step's value is the index, so OpenStep and every row must keep the same order:
  // outputCreate is 2, and a missing path there gives 67.
  const int column = static_cast<int>(step);
  // Rows of the open-failure table; columns: input open, output open, create, reopen.
  // A missing file at the first output open is never an error: the caller creates the file.
  static constexpr ErrorCode kPathNotFound[] = {76, 76, 67, 67};
  static constexpr ErrorCode kFileNotFound[] = {53, 0, 53, 53};
  static constexpr ErrorCode kSharing[] = {70, 70, 75, 70};
  static constexpr ErrorCode kNoDirectoryEntry[] = {75, 75, 67, 75};
  static constexpr ErrorCode kOtherDenied[] = {75, 75, 75, 75};
  static constexpr ErrorCode kOther[] = {53, 67, 67, 67};
  switch (status.error) {
    case DosError::pathNotFound:
      return kPathNotFound[column];
    case DosError::fileNotFound:
      return kFileNotFound[column];
    case DosError::accessDenied:
      // The extended code only refines a denied access: a sharing conflict gives 70, but 75 on
      // create.
      if (isSharingConflict(status)) return kSharing[column];
      if (status.extended == ExtendedError::cannotMakeDirectoryEntry) {
        return kNoDirectoryEntry[column];
      }
      return kOtherDenied[column];
    default:
      return kOther[column];
  }
}

ErrorCode transferFailureError(const FileChannel& channel, const host::Status& status) {
  const bool disk = channel.isDiskFile();
  if (status.fault != Fault::none) return criticalFaultError(status, disk);
  // Without a fault, a device gets this error even for a sharing conflict.
  if (!disk) return err::deviceIoError;
  return isSharingConflict(status) ? err::permissionDenied : err::pathFileAccessError;
}

}  // namespace zk::textfile
