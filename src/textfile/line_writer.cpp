#include "textfile/line_writer.h"

#include "errors/error_codes.h"
#include "textfile/named_device.h"
#include "textfile/number_picture.h"

namespace zk::textfile {
namespace {

constexpr std::size_t kMaxStringLength = 32767;

}  // namespace

std::string_view lineEndBytes(std::int8_t device) {
  // A disk file or a character device opened through the file system.
  if (device == 0) return "\r\n";
  return namedDevice(device).lineEnd;
}

void LineWriter::printString(std::string_view text, bool lineEnd) {
  FileChannel& channel = takeChannel();
  if (channel.width != kNoWidthLimit) {
    // Only named devices have a width; a text that does not fit the rest of the line starts a
    // new one, but is itself never broken.
    const int width = channel.width;
    const int column = channel.column;
    if ((text.size() >= 256 || column > width ||
         static_cast<std::size_t>(width - column) < text.size()) &&
        column != 0) {
      writeLineEnd(channel);
    }
  }
  channels_.writeBytes(channel, text);
  if (lineEnd) {
    writeLineEnd(channel);
    finishStatement(channel);
    return;
  }
  current_ = &channel;
}

void LineWriter::writeLineEnd(FileChannel& channel) {
  channels_.writeBytes(channel, lineEndBytes(channel.device));
}

void LineWriter::setPicture(std::string_view text) {
  ownText_.assign(text);
  ownPicture_ = NumberPicture(ownText_);
  picture_ = &ownPicture_;
  scanning_ = false;
}

void LineWriter::printPictured(std::int64_t value) {
  FileChannel& channel = takeChannel();
  const NumberPicture& picture = *picture_;
  if (!scanning_) {
    // A scan from the first byte of the picture, whose first two stretches are known.
    writeField(channel, picture, picture.first(), value);
    continueScan(channel, picture, picture.second());
  } else {
    // The field a previous number's scan stopped at. It is taken now, so a refused or failed
    // number leaves no scan behind.
    scanning_ = false;
    const PictureStretch field = pending_;
    writeField(channel, picture, field, value);
    continueScan(channel, picture, picture.stretchFrom(field.fieldEnd));
  }
  current_ = &channel;
}

void LineWriter::writeField(FileChannel& channel, const NumberPicture& picture,
                            const PictureStretch& field, std::int64_t value) {
  writeLiteral(channel, picture, field);
  if (field.positions() == 0 || field.positions() > kMaxFieldPositions) {
    raiseRunError(err::illegalFunctionCall);
  }
  if (const ShortField number = fields_.format(value, field.positions()); number.length != 0) {
    channels_.writeWord(channel, number.bytes, number.length);
  } else {
    FieldBuffer buffer;
    channels_.writeBytes(channel, formatNumberField(value, field.positions(), buffer));
  }
}

// The literal text after a field goes out with its number; a further field waits for the next
// number, the end of the picture ends the scan.
void LineWriter::continueScan(FileChannel& channel, const NumberPicture& picture,
                              const PictureStretch& next) {
  writeLiteral(channel, picture, next);
  if (next.positions() != 0) {
    pending_ = next;
    pending_.start = next.fieldStart;  // its literal bytes are written
    scanning_ = true;
  }
}

std::string charString(int code) {
  if (code < 0 || code > 255) raiseRunError(err::illegalFunctionCall);
  return std::string(1, static_cast<char>(code));
}

std::string concat(std::string_view left, std::string_view right) {
  if (left.size() + right.size() > kMaxStringLength) raiseRunError(err::illegalFunctionCall);
  std::string result;
  result.reserve(left.size() + right.size());
  result.append(left).append(right);
  return result;
}

}  // namespace zk::textfile
