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
  void setPicture(std::string_view picture);
  // Rank counts past 32767, so values wider than 16 bits are accepted here.
  void printPictured(std::int64_t value);
  void endPrintStatement();
  void writeLineEnd(FileChannel& channel);

 private:
  ChannelTable& channels_;
  FileChannel* current_ = nullptr;
  std::string picture_;
  std::size_t scanPosition_ = 0;
  bool scanning_ = false;
  std::size_t pendingField_ = 0;  // positions of the field found by the scan; 0 when none
};

// A one-byte string; codes outside 0 to 255 raise 5.
std::string charString(int code);
// Raises 5 when the result would be longer than 32767 bytes.
std::string concat(std::string_view left, std::string_view right);

}  // namespace zk::textfile
