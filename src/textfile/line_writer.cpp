#include "textfile/line_writer.h"

#include <cstring>

#include "errors/error_codes.h"
#include "textfile/named_device.h"
#include "textfile/number_picture.h"

namespace zk::textfile {
namespace {

constexpr std::size_t kMaxStringLength = 32767;
constexpr char kFieldMark = '#';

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

namespace {

// Pictures are a few bytes, too short to be worth a library call: up to 16 bytes are compared
// as two overlapping fixed-size words.
bool sameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) {
    std::uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8);
    std::memcpy(&b2, b.data() + n - 8, 8);
    return a1 == b1 && a2 == b2;
  }
  if (n >= 4 && n < 8) {
    std::uint32_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 4);
    std::memcpy(&b1, b.data(), 4);
    std::memcpy(&a2, a.data() + n - 4, 4);
    std::memcpy(&b2, b.data() + n - 4, 4);
    return a1 == b1 && a2 == b2;
  }
  return a == b;
}

}  // namespace

void LineWriter::setPicture(std::string_view text) {
  scanning_ = false;
  if (sameBytes(pictures_[currentPicture_].text, text)) return;
  currentPicture_ ^= 1;
  Picture& picture = pictures_[currentPicture_];
  if (sameBytes(picture.text, text)) return;
  picture.text.assign(text);
  picture.first = stretchFrom(text, 0);
  picture.second = stretchFrom(text, picture.first.fieldEnd);
}

LineWriter::PictureStretch LineWriter::stretchFrom(std::string_view picture, std::size_t start) {
  std::size_t fieldStart = start;
  while (fieldStart < picture.size() && picture[fieldStart] != kFieldMark) ++fieldStart;
  std::size_t fieldEnd = fieldStart;
  while (fieldEnd < picture.size() && picture[fieldEnd] == kFieldMark) ++fieldEnd;
  return {start, fieldStart, fieldEnd};
}

void LineWriter::printPictured(std::int64_t value) {
  FileChannel& channel = takeChannel();
  const Picture& picture = pictures_[currentPicture_];

  // The field this number fills: the one a previous number's scan stopped at, or the first of
  // the picture. It is taken now, so a refused or failed number leaves no scan behind.
  const bool fromStart = !scanning_;
  const PictureStretch field = fromStart ? picture.first : pending_;
  scanning_ = false;
  writePictureBytes(channel, field.start, field.fieldStart);
  if (field.positions() == 0 || field.positions() > kMaxFieldPositions) {
    raiseRunError(err::illegalFunctionCall);
  }

  FieldBuffer buffer;
  channels_.writeBytes(channel, formatNumberField(value, field.positions(), buffer));

  // The literal text after the field goes out with this number; a further field waits for the
  // next number, the end of the picture ends the scan.
  const PictureStretch next =
      fromStart ? picture.second : stretchFrom(picture.text, field.fieldEnd);
  writePictureBytes(channel, next.start, next.fieldStart);
  if (next.positions() != 0) {
    pending_ = next;
    pending_.start = next.fieldStart;  // its literal bytes are written
    scanning_ = true;
  }
  current_ = &channel;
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
