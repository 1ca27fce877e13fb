// The line writer: print statements that put strings and pictured numbers into an output
// channel, one item per statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/error_codes.h"
#include "textfile/channel_table.h"
#include "textfile/number_picture.h"

namespace zk::textfile {

class LineWriter {
 public:
  explicit LineWriter(ChannelTable& channels) : channels_(channels) {}
  // The current picture may be the writer's own copy.
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Raises 52 for a number that is not open, 54 for an input channel.
  void selectOutputChannel(int number);
  // With lineEnd set, writes the channel's line end and ends the statement.
  void printString(std::string_view text, bool lineEnd);
  // The picture is copied; any scan of the previous picture is dropped.
  void setPicture(std::string_view picture);
  // The same for a picture read beforehand, which is used in place: it and its bytes must stay
  // as they are while it is the current one. The layouts' pictures are such constants, and are
  // then not read again for every number.
  void setPicture(const NumberPicture& picture) {
    picture_ = &picture;
    scanning_ = false;
  }
  // Rank counts past 32767, so values wider than 16 bits are accepted here.
  // Raises 5 for an empty picture, one without a field, or a field of more than 24 positions.
  void printPictured(std::int64_t value);
  void endPrintStatement();
  void writeLineEnd(FileChannel& channel);

 private:
  FileChannel& takeChannel();
  void finishStatement(FileChannel& channel);
  void writeField(FileChannel& channel, const NumberPicture& picture, const PictureStretch& field,
                  std::int64_t value);
  void continueScan(FileChannel& channel, const NumberPicture& picture, const PictureStretch& next);
  void writeLiteral(FileChannel& channel, const NumberPicture& picture,
                    const PictureStretch& stretch) {
    if (stretch.start != stretch.fieldStart) {
      channels_.writeBytes(channel, picture.literal(stretch));
    }
  }

  ChannelTable& channels_;
  FileChannel* current_ = nullptr;
  // The copy that setPicture takes of a picture given as bytes.
  std::string ownText_;
  NumberPicture ownPicture_;
  const NumberPicture* picture_ = &ownPicture_;
  RecentFields fields_;
  PictureStretch pending_;  // the field that the next number fills, when a scan is in progress
  bool scanning_ = false;
};

// The bytes that end a line on a channel of the device: CR LF for anything opened through the
// file system, the device's own line end for a named device, nothing for one that takes no
// output.
std::string_view lineEndBytes(std::int8_t device);

// A one-byte string; codes outside 0 to 255 raise 5.
std::string charString(int code);
// Raises 5 when the result would be longer than 32767 bytes.
std::string concat(std::string_view left, std::string_view right);

inline void LineWriter::selectOutputChannel(int number) {
  FileChannel& channel = channels_.findChannel(number);
  if (channel.mode != Mode::output) raiseRunError(err::badFileMode);
  current_ = &channel;
}

// An operation takes the statement's channel and gives it back when it completes, so that a
// statement abandoned by a failure has no channel left: nothing more of it reaches the file.
inline FileChannel& LineWriter::takeChannel() {
  // Every item belongs to a statement begun by selectOutputChannel.
  if (current_ == nullptr) raiseRunError(err::badFileNameOrNumber);
  FileChannel& channel = *current_;
  current_ = nullptr;
  return channel;
}

inline void LineWriter::endPrintStatement() {
  finishStatement(takeChannel());
}

inline void LineWriter::finishStatement(FileChannel& channel) {
  // A character device holds one byte, and closing does not flush it; a named device gets each
  // statement's bytes by the statement's end.
  if (channel.isCharDevice() || channel.device != 0) channels_.flushOutput(channel);
}

}  // namespace zk::textfile
