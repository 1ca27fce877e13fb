// Arbitrary file bytes read as a winners list is read: while the end-of-file test finds data, an
// integer field and then a string field. Every read gives a value or raises one of the field
// reader's own errors; nothing else may happen, and a string never exceeds 32767 bytes. Without a
// Ctrl-Z, a disk file (read in blocks, most fields taken whole from the buffer) and a character
// device (read a byte at a time) give the same values and the same end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors/run_error.h"
#include "support/memory_host.h"
#include "textfile/channel_table.h"
#include "textfile/field_reader.h"

namespace {

constexpr const char* kPath = "C:\\IN.TXT";

bool isFieldReaderError(zk::ErrorCode code) {
  switch (code) {
    case 5:   // a raw text of 32767 bytes
    case 6:   // an integer out of range
    case 13:  // a type mark that does not fit the number
    case 14:  // no string space
    case 62:  // no data for the field
      return true;
    default:
      return false;
  }
}

[[noreturn]] void finding(const char* what, unsigned code) {
  std::fprintf(stderr, "%s (%u)\n", what, code);
  std::abort();
}

// A disk file stops at a Ctrl-Z and is read in blocks; a character device is read a byte at a
// time and delivers every byte. Gives every value read, and the error that ended the reading.
std::string readFields(const std::uint8_t* data, std::size_t size, bool characterDevice) {
  zk::test::MemoryHost host;
  host.files[kPath].bytes.assign(reinterpret_cast<const char*>(data), size);
  host.files[kPath].characterDevice = characterDevice;
  zk::textfile::ChannelTable channels(host);
  channels.openChannel(kPath, 1, zk::textfile::Mode::input);
  zk::textfile::FieldReader reader(channels);
  std::string name;
  std::int16_t score = 0;
  std::string transcript;
  try {
    // Every entry consumes at least one byte, so this ends.
    while (channels.isAtEnd(1) == 0) {
      reader.beginFieldInput(1);
      reader.readIntegerField(score);
      reader.endFieldInput();
      reader.beginFieldInput(1);
      reader.readStringField(name);
      reader.endFieldInput();
      if (name.size() > 32767) finding("string value longer than 32767 bytes", 0);
      transcript += std::to_string(score) + ',' + std::to_string(name.size()) + ':' + name;
    }
  } catch (const zk::RunError& error) {
    if (!isFieldReaderError(error.code())) finding("unexpected error", error.code());
    transcript += "error " + std::to_string(error.code());
  }
  channels.closeAllChannels();
  if (host.openHandles() != 0) finding("handle left open", 0);
  return transcript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fromDisk = readFields(data, size, false);
  const std::string fromDevice = readFields(data, size, true);
  if (std::memchr(data, 26, size) == nullptr && fromDisk != fromDevice) {
    finding("a disk file and a character device read differently", 0);
  }
  return 0;
}
