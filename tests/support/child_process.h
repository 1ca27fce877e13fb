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
