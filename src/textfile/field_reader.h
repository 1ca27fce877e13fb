// The field reader: one string or integer field at a time from an input channel. Its rules are
// the syntax of the configuration file and of the winners list.
#pragma once

#include <cstdint>
#include <string>

#include "textfile/channel_table.h"

namespace zk::textfile {

class FieldReader {
 public:
  explicit FieldReader(ChannelTable& channels) : channels_(channels) {}

  // Raises 52 for a number that is not open, 62 for an output channel.
  void beginFieldInput(int number);
  // On failure the variable keeps its previous value.
  void readStringField(std::string& value);
  void readIntegerField(std::int16_t& value);
  void endFieldInput() { current_ = nullptr; }

 private:
  FileChannel& currentChannel();

  ChannelTable& channels_;
  FileChannel* current_ = nullptr;
};

}  // namespace zk::textfile
