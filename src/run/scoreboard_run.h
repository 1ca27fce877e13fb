// The program: one pass from the configuration file to both bulletins.
#pragma once

#include "host/host.h"
#include "run/edition.h"

namespace zk::run {

// Runs one whole program of the edition on the host; returns its exit status.
int runScoreboard(Edition edition, host::Host& host);

}  // namespace zk::run
