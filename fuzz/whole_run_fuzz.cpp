// A whole run on an in-memory machine, with arbitrary configuration and winners-list bytes. The
// first input byte is the length of the configuration, the bytes after it are the list, which is
// found wherever the configuration's game directory points. No run may crash or leave a handle
// open; and once both bulletins have their headings, the plain and the ANSI bulletin hold the same
// text when the colour sequences are taken out and the ANSI bulletin's first line is dropped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "run/scoreboard_run.h"
#include "support/memory_host.h"

namespace {

constexpr std::string_view kListName = "\\WINNERS.ZKL";
constexpr std::string_view kAnsiFirstLine = "\x1b[2J\r\n";

// Serves the list under any path that ends in the list's name, and notes the files opened for
// output, the bulletins.
class FuzzHost : public zk::test::MemoryHost {
 public:
  explicit FuzzHost(std::string list) : list_(std::move(list)) {}

  zk::host::Status open(std::string_view dosPath, zk::host::Access access,
                        zk::host::Handle& handle) override {
    const std::string path(dosPath);
    if (access == zk::host::Access::readOnly && path.ends_with(kListName) &&
        !files.contains(path)) {
      files[path].bytes = list_;
    }
    if (access == zk::host::Access::writeOnly) outputs.push_back(path);
    return MemoryHost::open(dosPath, access, handle);
  }

  std::vector<std::string> outputs;

 private:
  std::string list_;
};

// The text without ESC "[" digits-and-semicolons "m" and without ESC "[2J".
std::string withoutColours(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
      if (j < bytes.size() && bytes[j] == 'm') {
        i = j + 1;
        continue;
      }
      if (bytes.substr(i, 4) == "\x1b[2J") {
        i += 4;
        continue;
      }
    }
    out += bytes[i++];
  }
  return out;
}

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t configSize = std::min<std::size_t>(data[0], size - 1);
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  FuzzHost host(std::string(bytes + configSize, size - 1 - configSize));
  host.directory = "BBS";
  host.files["C:\\BBS\\ZK1SCORE.DAT"].bytes.assign(bytes, configSize);

  const int status = zk::run::runScoreboard(zk::run::Edition::one, host);
  if (status != 0 && status != 1) finding("exit status neither 0 nor 1");
  if (host.openHandles() != 0) finding("a handle left open");
  if (status == 0 && !host.report.empty()) finding("a normal end showed something");
  if (status == 1 && host.report.empty()) finding("a failed run showed no report");

  // The plain bulletin is the first file opened for output, the ANSI one the last; a reopen after
  // a create names the same file again.
  if (host.outputs.empty()) return 0;
  const std::string& plainPath = host.outputs.front();
  const std::string& ansiPath = host.outputs.back();
  if (plainPath == ansiPath || !host.files.contains(ansiPath)) return 0;
  const std::string& ansi = host.files.at(ansiPath).bytes;
  if (!ansi.starts_with(kAnsiFirstLine)) return 0;  // the headings were never written
  const std::string& plain = host.files.at(plainPath).bytes;
  if (withoutColours(plain) !=
      withoutColours(std::string_view(ansi).substr(kAnsiFirstLine.size()))) {
    finding("the plain and the ANSI bulletin differ");
  }
  return 0;
}
