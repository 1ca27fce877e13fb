// Every run from start-up to exit: the run's body, the report of its first failure, and the end
// sequence that closes every channel.
#pragma once

#include <functional>
#include <string_view>

#include "errors/place.h"
#include "host/host.h"
#include "textfile/channel_table.h"

namespace zk::errors {

// The body sets the place before each of its calls. Returns the exit status: 0 after a normal
// end, 1 after any failure.
int runToEnd(host::Host& host, textfile::ChannelTable& channels, std::string_view programName,
             const std::function<void(Place&)>& body);

}  // namespace zk::errors
