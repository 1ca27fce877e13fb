// The line writer: print statements that put strings and pictured numbers into an output
// channel, one item per statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textfile/channel_table.h"

namespace zk::textfile {

class LineWriter {
 public:
  explicit LineWriter(ChannelTable& channels) : channels_(channels) {}

  // Raises 52 for a number that is not open, 54 for an input channel.
  void selectOutputChannel(int number);
  // With lineEnd set, writes the channel's line end and ends the statement.
  void printString(std::string_view text, bool lineEnd);
  // The picture is copied; any scan of the previous picture is dropped.
  void setPicture(std::string_view picture);
  // Rank counts past 32767, so values wider than 16 bits are accepted here.
  // Raises 5 for an empty picture, one without a field, or a field of more than 24 positions.
  void printPictured(std::int64_t value);
  void endPrintStatement();
  void writeLineEnd(FileChannel& channel);

 private:
  class StatementGuard;

  FileChannel& currentChannel();
  // Writes the literal bytes from `from` up to the next '#' or the end of the picture. Returns
  // the number of '#' in the run found there (0 at the end of the picture) and moves `from`
  // past that run.
  std::size_t scanToField(FileChannel& channel, std::size_t& from);

  ChannelTable& channels_;
  FileChannel* current_ = nullptr;
  std::string picture_;
  std::size_t scanPosition_ = 0;  // just past the pending field
  std::size_t pendingField_ = 0;  // positions of the field the next number fills; 0 when none
};

// The bytes that end a line on a channel of the device: CR LF for anything opened through the
// file system, the device's own line end for a named device, nothing for one that takes no
// output.
std::string_view lineEndBytes(std::int8_t device);

// A one-byte string; codes outside 0 to 255 raise 5.
std::string charString(int code);
// Raises 5 when the result would be longer than 32767 bytes.
std::string concat(std::string_view left, std::string_view right);

}  // namespace zk::textfile
