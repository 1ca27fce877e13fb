/*
 * Starts a program on a new pseudo-terminal and gathers its output in screen_. Nothing is read in
 * the background: output is collected only while one of the waiting methods runs. Once the child's
 * status has been taken, reaped_ keeps exitStatus and the destructor from waiting for it again.
 */
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace zk::test {
namespace {

// Safety limit for the waits: a program that hangs fails its test instead of hanging the suite.
constexpr int kPatienceMs = 5000;

}  // namespace

PtyChild::PtyChild(const std::string& program, const std::string& dir, const PtyOptions& options) {
  // Output passes unchanged; input is cooked as at a login, so that a program which reads a key
  // without changing the settings would wait for a whole line, echo it, and get a SIGINT for
  // Ctrl-C.
  termios raw{};
  cfmakeraw(&raw);
  raw.c_lflag |= ICANON | ECHO | ISIG;
  // cfmakeraw sets no interrupt key and the structure starts as zeros, so Ctrl-C, byte 3, has to
  // be entered here.
  raw.c_cc[VINTR] = 3;
  raw.c_cc[VMIN] = 1;
  winsize size{24, 80, 0, 0};
  pid_ = forkpty(&master_, nullptr, &raw, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    // forkpty has put the terminal on descriptors 0, 1 and 2; these steps replace the first two at
    // most, so error output stays on the terminal.
    if (!options.stdinOnTerminal) {
      const int devNull = open("/dev/null", O_RDONLY);
      dup2(devNull, 0);
    }
    if (!options.stdoutOnTerminal) {
      const int out = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit avoids running the exit handlers and flushing the
    // buffers copied from the test process.
    _exit(127);
  }
}

PtyChild::~PtyChild() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyChild::readAvailable(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  // A timeout and an error both leave the screen as it was; the callers keep their own deadlines.
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[4096];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) screen_.append(buf, static_cast<std::size_t>(n));
}

bool PtyChild::waitFor(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (screen_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    readAvailable(50);
  }
  return true;
}

bool PtyChild::terminalIsCooked() const {
  termios now{};
  if (tcgetattr(master_, &now) != 0) return false;
  return (now.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
}

bool PtyChild::stillRunningAfter(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    readAvailable(20);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      // A program ended by a signal has no exit status and is given -1.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      // The last output may still be in the terminal after the program has ended, so reading goes
      // on until a pass adds nothing.
      for (std::size_t before = 0; before != screen_.size();) {
        before = screen_.size();
        readAvailable(0);
      }
      return false;
    }
  }
  return true;
}

void PtyChild::type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing on the terminal failed");
  }
}

int PtyChild::exitStatus() {
  if (!reaped_ && stillRunningAfter(kPatienceMs)) return -1;
  return status_;
}

}  // namespace zk::test
