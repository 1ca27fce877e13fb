#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zk::test {

namespace {

// In the child, before the exec: what every run gets whatever its output.
[[noreturn]] void execInDir(const std::string& program, const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// In the child: standard input and error on the null device, standard output on outFd (or
// closed when outFd is -1), and no other descriptor of the test's left open.
void redirectStandardHandles(int outFd, std::initializer_list<int> toClose) {
  const int devNull = open("/dev/null", O_RDWR);
  dup2(devNull, 0);
  dup2(devNull, 2);
  if (outFd < 0) {
    close(1);
  } else {
    dup2(outFd, 1);
  }
  for (int fd : toClose) {
    if (fd >= 0) close(fd);
  }
  close(devNull);
}

void readToEnd(int fd, std::string& out) {
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

void waitFor(pid_t pid, ChildResult& result) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

ChildResult runChild(const std::string& program, const std::string& dir) {
  return runChildWith(program, dir, {});
}

ChildResult runChildWith(const std::string& program, const std::string& dir,
                         const ChildOptions& options) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  if (options.output == ChildOutput::brokenPipe) {
    close(out[0]);  // the reader is gone before the child exists
    out[0] = -1;
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    redirectStandardHandles(options.output == ChildOutput::closed ? -1 : out[1], {out[0], out[1]});
    if (options.fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // stays ignored across the exec
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execInDir(program, dir);
  }
  close(out[1]);
  ChildResult result;
  if (out[0] >= 0) {
    readToEnd(out[0], result.output);
    close(out[0]);
  }
  waitFor(pid, result);
  return result;
}

std::vector<ChildResult> runChildrenTogether(const std::string& program, const std::string& dir,
                                             int count) {
  int gate[2];
  if (pipe(gate) != 0) throw std::runtime_error("pipe");
  std::vector<pid_t> pids;
  std::vector<int> outputs;
  for (int i = 0; i < count; ++i) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      redirectStandardHandles(out[1], {out[0], out[1]});
      for (int fd : outputs) close(fd);
      close(gate[1]);
      // Held here until the test closes the gate's other end: then every child goes at once.
      char byte;
      while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      close(gate[0]);
      execInDir(program, dir);
    }
    close(out[1]);
    pids.push_back(pid);
    outputs.push_back(out[0]);
  }
  close(gate[0]);
  close(gate[1]);
  std::vector<ChildResult> results(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < results.size(); ++i) {
    readToEnd(outputs[i], results[i].output);
    close(outputs[i]);
    waitFor(pids[i], results[i]);
  }
  return results;
}

// The name is a DOS name already (ZK and six upper-case letters or digits), so that a DOS path
// written to it in a configuration reaches exactly this directory.
TempDir::TempDir() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::string name = "ZK";
    for (int i = 0; i < 6; ++i) name += kAlphabet[random() % (sizeof kAlphabet - 1)];
    path_ = (base / name).string();
    if (mkdir(path_.c_str(), 0700) == 0) return;
    if (errno != EEXIST) throw std::runtime_error("cannot make " + path_);
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(*this / name, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempDir::read(const std::string& name) const {
  return readFile(*this / name);
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(*this / name);
}

void TempDir::makeDir(const std::string& name) const {
  std::filesystem::create_directories(*this / name);
}

}  // namespace zk::test
