// The one place where a failed POSIX call becomes the status that DOS would have reported.
#pragma once

#include <string_view>

#include "host/host.h"

namespace zk::host {

// A failed open or create of a disk file by its host path. A missing file is "file not found" when
// its directory exists and "path not found" when it does not; a full disk at a create is "access
// denied, no directory entry".
Status fileOpenStatus(int error, std::string_view hostPath, bool creating);

// A failed open of one of the host's devices: a device that is not there is an unknown unit.
Status deviceOpenStatus(int error);

// A failed read, cut, close or inquiry on an open handle.
Status handleStatus(int error, bool characterDevice);

// A failed lock: another open of the file holds a lock that conflicts, which is a sharing
// violation. A file system without locks takes none, which is no failure.
Status lockStatus(int error);

// A failed write of at least one byte. On a disk file a full disk or a file at its size limit is no
// failure but a short write: shortWrite is set and the status is ok, and the caller reports the
// bytes taken. Everything else refuses the write; a reader that has gone (EPIPE) is access denied.
Status writeStatus(int error, bool characterDevice, bool& shortWrite);

}  // namespace zk::host
