// The console and keyboard of the real machine: standard handles, the break key and the key
// prompt.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix_host.h"

namespace zk::host {

void PosixHost::startUp() {
  // A handle that is closed would otherwise be the first number a file gets, and a report
  // meant for standard output could land in a bulletin.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
}

bool PosixHost::isConsole(int standardHandle) {
  return isatty(standardHandle) == 1;
}

void PosixHost::pauseBeforePrompt() {
  timespec left{0, 200'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PosixHost::discardTypedKeys() {
  tcflush(STDIN_FILENO, TCIFLUSH);
}

void PosixHost::waitForKey() {
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    // One key, as it is typed: no line editing, no echo, and Ctrl-C is just a key.
    termios oneKey = saved;
    oneKey.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    oneKey.c_cc[VMIN] = 1;
    oneKey.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
  }
  char key;
  // The end of input or an error ends the wait as a key would.
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace zk::host
