// Arbitrary channel names resolved on a machine whose current directory is in DOS normal form.
// A name gives a named device, or a normalized path of at most 129 bytes, or 64 or 68; and a
// normalized path resolves to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "support/memory_host.h"
#include "textfile/name_resolution.h"

namespace {

// Current directories of drive C, without "\" at either end: the root, a short one, one with an
// extension, and a deep one close to the length limit.
constexpr const char* kDirectories[] = {
    "",
    "BBS",
    "DOORS\\ZARVOK.LND",
    "GAMES\\DOORS\\ZARVOK\\DATA\\ARCHIVE\\1999\\WINTER\\NODE1\\NODE2\\NODE3\\NODE4\\NODE5\\NODE6",
};

[[noreturn]] void finding(const char* what, std::string_view name, std::string_view path) {
  std::fprintf(stderr, "%s\n  name: %.*s\n  path: %.*s\n", what, static_cast<int>(name.size()),
               name.data(), static_cast<int>(path.size()), path.data());
  std::abort();
}

bool isNormalized(std::string_view path) {
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return false;
  for (char c : path) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  zk::test::MemoryHost host;
  host.directory = kDirectories[data[0] % std::size(kDirectories)];
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

  zk::textfile::ResolvedName resolved;
  try {
    resolved = zk::textfile::resolveChannelName(name, host);
  } catch (const zk::RunError& error) {
    if (error.code() != 64 && error.code() != 68) finding("unexpected error", name, "");
    return 0;
  }
  if (resolved.device != 0) {
    if (resolved.device < -9 || name.size() < 5 || name[4] != ':') {
      finding("not a device name", name, "");
    }
    return 0;
  }
  if (resolved.path.size() > 129) finding("path longer than 129 bytes", name, resolved.path);
  if (!isNormalized(resolved.path)) finding("path not in normal form", name, resolved.path);

  zk::textfile::ResolvedName again;
  try {
    again = zk::textfile::resolveChannelName(resolved.path, host);
  } catch (const zk::RunError&) {
    finding("a normalized path is refused", name, resolved.path);
  }
  if (again.device != 0 || again.path != resolved.path) {
    finding("normalizing the path changes it", name, resolved.path + " -> " + again.path);
  }
  return 0;
}
