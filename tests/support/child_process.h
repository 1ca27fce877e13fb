// Running the real programs in a directory of their own, as a sysop's script would.
#pragma once

#include <string>
#include <vector>

namespace zk::test {

struct ChildResult {
  int exitStatus = -1;  // the exit code, or -1 when the child did not exit normally
  int signal = 0;       // the signal that ended it, if any
  std::string output;   // everything written to standard output
};

// Runs the program in dir with standard input from /dev/null and standard error dropped.
ChildResult runChild(const std::string& program, const std::string& dir);

// Where a child's standard output goes.
enum class ChildOutput {
  captured,    // a pipe that the test reads to its end
  closed,      // no standard output at all
  brokenPipe,  // a pipe whose reader has gone before the program starts
};

struct ChildOptions {
  ChildOutput output = ChildOutput::captured;
  // The largest file the child may write (RLIMIT_FSIZE), with SIGXFSZ ignored so that a write
  // past it fails as on a full disk; 0: no limit.
  long fileSizeLimit = 0;
};

// As runChild, with standard output and the file size limit as the options say.
ChildResult runChildWith(const std::string& program, const std::string& dir,
                         const ChildOptions& options);

// Starts count runs of the program in dir, all held back until every one has been started and
// then let go at the same moment; waits for all of them.
std::vector<ChildResult> runChildrenTogether(const std::string& program, const std::string& dir,
                                             int count);

// The whole content of a file.
std::string readFile(const std::string& path);

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeDir(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace zk::test
