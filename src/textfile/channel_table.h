// The channel table: every open file and named device under its number, and the byte-level
// reading and writing through each channel's buffer.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "errors/error_codes.h"
#include "host/host.h"
#include "textfile/file_channel.h"

namespace zk::textfile {

struct NamedDevice;

inline constexpr int kEndOfData = -1;
inline constexpr int kMaxChannel = 255;

constexpr bool validChannelNumber(int number) {
  return number >= 1 && number <= kMaxChannel;
}

class ChannelTable {
 public:
  explicit ChannelTable(host::Host& host) : host_(host) {}
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;
  // Channels still open here were never closed by the run: their handles are let go unflushed.
  ~ChannelTable();

  void openChannel(std::string_view name, int number, Mode mode);
  // Raises 52 for a number outside 1 to 255 or not open.
  FileChannel& findChannel(int number);
  // Numbers that are not open are skipped.
  void closeChannels(std::initializer_list<int> numbers);
  void closeAllChannels();
  // -1 when no byte remains before the end of the data, else 0.
  std::int16_t isAtEnd(int number);
  bool isOpen(int number) const;

  // A byte 0 to 255, or kEndOfData.
  int readByte(FileChannel& channel);
  // Only directly after readByte delivered a byte.
  static void unreadByte(FileChannel& channel) { --channel.position; }
  void writeByte(FileChannel& channel, std::uint8_t byte);
  // The same as writeByte for each byte in turn, a buffer's worth at a time.
  void writeBytes(FileChannel& channel, std::string_view bytes);
  // writeBytes for the first `length` bytes (at most 8) of a word, in memory order.
  void writeWord(FileChannel& channel, std::uint64_t word, std::size_t length);
  // The way of a text that writeBytes does not copy whole: kept out of line, so that every
  // writeBytes is a short copy. A disk file takes it in pieces that fill the buffer, each full
  // buffer written out before the next piece; any other channel a byte at a time.
  [[gnu::noinline]] void writeInPieces(FileChannel& channel, std::string_view bytes);
  // Once per block: kept out of line, like writeInPieces.
  [[gnu::noinline]] void flushOutput(FileChannel& channel);

  host::Host& host() { return host_; }

 private:
  void openNamedDevice(std::string_view name, int number, Mode mode, const NamedDevice& device);
  host::Handle openFile(std::string_view path, Mode mode);
  void checkIdentityNotOpen(host::Handle handle, Mode mode, host::FileIdentity& identity,
                            bool& hasIdentity);
  void closeChannel(int number);
  [[gnu::noinline]] bool refill(FileChannel& channel);
  [[noreturn]] void shortWrite(FileChannel& channel);
  static void advanceColumn(FileChannel& channel, std::uint8_t byte);

  host::Host& host_;
  std::array<std::unique_ptr<FileChannel>, kMaxChannel + 1> channels_{};
};

inline bool ChannelTable::isOpen(int number) const {
  return validChannelNumber(number) && channels_[static_cast<std::size_t>(number)] != nullptr;
}

inline FileChannel& ChannelTable::findChannel(int number) {
  if (!isOpen(number)) raiseRunError(err::badFileNameOrNumber);
  return *channels_[static_cast<std::size_t>(number)];
}

inline int ChannelTable::readByte(FileChannel& channel) {
  if (!channel.has(flag::moreData)) return kEndOfData;
  if (channel.position == channel.count && !refill(channel)) return kEndOfData;
  const std::uint8_t byte = channel.buffer[channel.position++];
  if (byte == kCtrlZ && channel.isDiskFile()) {
    // Nothing after a Ctrl-Z in a disk file is ever delivered.
    --channel.position;
    channel.flags &= static_cast<std::uint8_t>(~flag::moreData);
    return kEndOfData;
  }
  return byte;
}

inline void ChannelTable::writeByte(FileChannel& channel, std::uint8_t byte) {
  if (byte == kCtrlZ && channel.isCharDevice()) return;
  if (channel.position == channel.bufferSize) flushOutput(channel);
  channel.buffer[channel.position++] = byte;
  if (channel.keepsColumn()) advanceColumn(channel, byte);
}

inline void ChannelTable::advanceColumn(FileChannel& channel, std::uint8_t byte) {
  if (byte == '\r') {
    channel.column = 0;
  } else if (byte >= 32) {
    ++channel.column;  // wraps at 256
  }
}

// n bytes, from sizeof(Word) to twice as many, as two overlapping moves of a Word each.
template <typename Word>
inline void copyHeadAndTail(std::uint8_t* out, const char* in, std::size_t n) {
  Word head, tail;
  std::memcpy(&head, in, sizeof(Word));
  std::memcpy(&tail, in + n - sizeof(Word), sizeof(Word));
  std::memcpy(out, &head, sizeof(Word));
  std::memcpy(out + n - sizeof(Word), &tail, sizeof(Word));
}

// Most texts of a bulletin are a few bytes (a colour, a number, a line end), for which a library
// call costs more than the copy: up to 16 bytes go as two overlapping fixed-size moves.
inline void copyBytes(std::uint8_t* out, std::string_view bytes) {
  const char* in = bytes.data();
  const std::size_t n = bytes.size();
  if (n > 16) {
    std::memcpy(out, in, n);
  } else if (n >= 8) {
    copyHeadAndTail<std::uint64_t>(out, in, n);
  } else if (n >= 4) {
    copyHeadAndTail<std::uint32_t>(out, in, n);
  } else if (n > 0) {
    out[0] = static_cast<std::uint8_t>(in[0]);
    out[n / 2] = static_cast<std::uint8_t>(in[n / 2]);
    out[n - 1] = static_cast<std::uint8_t>(in[n - 1]);
  }
}

inline void ChannelTable::writeBytes(FileChannel& channel, std::string_view bytes) {
  // A text that crosses the end of the buffer, or any text on a channel whose every byte goes
  // through writeByte, goes in pieces; the rest is one copy.
  if (channel.position + bytes.size() > channel.copyLimit) return writeInPieces(channel, bytes);
  copyBytes(channel.buffer.get() + channel.position, bytes);
  channel.position = static_cast<std::uint16_t>(channel.position + bytes.size());
}

inline void ChannelTable::writeWord(FileChannel& channel, std::uint64_t word, std::size_t length) {
  // Where the buffer has room for the whole word it goes as one move; the bytes past `length`
  // are no part of the text and are written over later.
  if (channel.position + sizeof word <= channel.copyLimit) {
    std::memcpy(channel.buffer.get() + channel.position, &word, sizeof word);
    channel.position = static_cast<std::uint16_t>(channel.position + length);
    return;
  }
  char bytes[sizeof word];
  std::memcpy(bytes, &word, sizeof word);
  writeInPieces(channel, {bytes, length});
}

}  // namespace zk::textfile
