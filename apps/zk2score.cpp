/*
 * Runs edition two of the scoreboard on the real machine and exits with its status.
 */
#include "host/posix_host.h"
#include "run/scoreboard_run.h"

int main() {
  zk::host::PosixHost host;
  return zk::run::runScoreboard(zk::run::Edition::two, host);
}
