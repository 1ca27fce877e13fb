// Running a real program at a terminal: a pseudo-terminal in raw mode, so that the bytes the
// program writes arrive unchanged and the test can type keys.
#pragma once

#include <sys/types.h>

#include <string>

namespace zk::test {

struct PtyOptions {
  bool stdinOnTerminal = true;
  // Standard output on the terminal, or else into this file.
  bool stdoutOnTerminal = true;
  std::string stdoutFile;
};

class PtyChild {
 public:
  PtyChild(const std::string& program, const std::string& dir, const PtyOptions& options = {});
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Reads what the terminal shows until it holds text, or up to a few seconds; true when found.
  bool waitFor(const std::string& text);
  // True when the program is still running after waiting that many milliseconds.
  bool stillRunningAfter(int milliseconds);
  void type(const std::string& keys);
  // Waits for the program to end (a few seconds at most) and returns its exit status, or -1.
  int exitStatus();
  // Whether the terminal's line discipline is as the test set it up: lines, echo and signals.
  bool terminalIsCooked() const;
  // Everything the terminal has shown so far.
  const std::string& screen() const { return screen_; }

 private:
  void readAvailable(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  std::string screen_;
};

}  // namespace zk::test
