// The one place where a failed host call becomes an error number.
#pragma once

#include "errors/run_error.h"
#include "host/host.h"
#include "textfile/file_channel.h"

namespace zk::textfile {

// The calls of an open, each with its own column of errors.
enum class OpenStep { inputOpen, outputOpen, outputCreate, outputReopen };

ErrorCode openFailureError(OpenStep step, const host::Status& status);
// A read, write, cut or close that the host refused on an open channel.
ErrorCode transferFailureError(const FileChannel& channel, const host::Status& status);
// A device or disk fault; a sharing or lock violation gives 70 whatever the fault.
ErrorCode criticalFaultError(const host::Status& status, bool diskFault);

}  // namespace zk::textfile
