// One open file or named device under a channel number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host.h"

namespace zk::textfile {

enum class Mode : std::uint8_t { input, output };

namespace flag {
inline constexpr std::uint8_t consoleInput = 1u << 0;
inline constexpr std::uint8_t consoleOutput = 1u << 1;
inline constexpr std::uint8_t moreData = 1u << 2;
inline constexpr std::uint8_t cutPending = 1u << 6;
inline constexpr std::uint8_t charDevice = 1u << 7;
}  // namespace flag

inline constexpr std::uint16_t kDiskBufferSize = 512;
inline constexpr std::uint8_t kNoWidthLimit = 255;
inline constexpr std::uint8_t kCtrlZ = 26;

struct FileChannel {
  Mode mode = Mode::input;
  host::Handle handle = -1;
  std::int8_t device = 0;  // 0: opened through the file system; -1 to -9: a named device
  std::uint8_t width = kNoWidthLimit;  // set with setWidth
  std::uint8_t flags = 0;
  std::uint16_t bufferSize = kDiskBufferSize;
  std::uint16_t count = 0;     // input: valid bytes in the buffer
  std::uint16_t position = 0;  // input: next byte to deliver; output: bytes waiting
  // The output column: 0 after a CR, plus 1 (wrapping at 256) for every byte of 32 or more. Only
  // the width test reads it, so it is kept on channels with a line width and nowhere else.
  std::uint8_t column = 0;
  // The fill up to which a text is copied into the buffer whole: the buffer's size, or 0 on a
  // channel whose every byte goes through writeByte. Decided by decideCopying.
  std::uint16_t copyLimit = 0;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::string path;  // normalized full path, disk files only
  host::FileIdentity identity{};
  bool hasIdentity = false;

  bool has(std::uint8_t f) const { return (flags & f) != 0; }
  void setWidth(std::uint8_t lineWidth) {
    width = lineWidth;
    decideCopying();
  }
  // Once the buffer, the flags and the width are set: a character device takes its bytes one at
  // a time, and a channel that keeps its column looks at each.
  void decideCopying() { copyLimit = isCharDevice() || keepsColumn() ? 0 : bufferSize; }
  bool keepsColumn() const { return width != kNoWidthLimit; }
  bool isCharDevice() const { return has(flag::charDevice); }
  // A file reached through the file system that is not a character device.
  bool isDiskFile() const { return device == 0 && !isCharDevice(); }
};

}  // namespace zk::textfile
