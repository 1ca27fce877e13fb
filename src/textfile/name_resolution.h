// What a channel name denotes: a named device, or a file by its normalized full path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace zk::textfile {

struct ResolvedName {
  std::int8_t device = 0;  // 0: a file; -1 to -9: a named device
  std::string path;        // the normalized full path of a file
};

// Raises 64 "Bad file name" or 68 "Device unavailable".
ResolvedName resolveChannelName(std::string_view name, host::Host& host);

}  // namespace zk::textfile
