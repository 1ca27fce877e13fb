#include "textfile/line_writer.h"

#include <exception>

#include "errors/error_codes.h"
#include "textfile/named_device.h"
#include "textfile/number_picture.h"

namespace zk::textfile {
namespace {

constexpr std::size_t kMaxStringLength = 32767;
constexpr char kFieldMark = '#';

}  // namespace

// Lets go of the statement's channel when the operation it guards is left by a RunError, so no
// further byte of an abandoned statement can reach the channel (which a short write may even
// have released).
class LineWriter::StatementGuard {
 public:
  explicit StatementGuard(LineWriter& writer)
      : writer_(writer), unwinding_(std::uncaught_exceptions()) {}
  StatementGuard(const StatementGuard&) = delete;
  StatementGuard& operator=(const StatementGuard&) = delete;
  ~StatementGuard() {
    if (std::uncaught_exceptions() > unwinding_) writer_.current_ = nullptr;
  }

 private:
  LineWriter& writer_;
  int unwinding_;
};

std::string_view lineEndBytes(std::int8_t device) {
  // A disk file or a character device opened through the file system.
  if (device == 0) return "\r\n";
  return namedDevice(device).lineEnd;
}

FileChannel& LineWriter::currentChannel() {
  // Every item belongs to a statement begun by selectOutputChannel.
  if (current_ == nullptr) raiseRunError(err::badFileNameOrNumber);
  return *current_;
}

void LineWriter::selectOutputChannel(int number) {
  FileChannel& channel = channels_.findChannel(number);
  if (channel.mode != Mode::output) raiseRunError(err::badFileMode);
  current_ = &channel;
}

void LineWriter::printString(std::string_view text, bool lineEnd) {
  StatementGuard guard(*this);
  FileChannel& channel = currentChannel();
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
  for (const char byte : text) channels_.writeByte(channel, static_cast<std::uint8_t>(byte));
  if (lineEnd) {
    writeLineEnd(channel);
    endPrintStatement();
  }
}

void LineWriter::writeLineEnd(FileChannel& channel) {
  for (const char byte : lineEndBytes(channel.device)) {
    channels_.writeByte(channel, static_cast<std::uint8_t>(byte));
  }
}

void LineWriter::endPrintStatement() {
  StatementGuard guard(*this);
  FileChannel& channel = currentChannel();
  // A character device holds one byte, and closing does not flush it; a named device gets each
  // statement's bytes by the statement's end.
  if (channel.isCharDevice() || channel.device != 0) channels_.flushOutput(channel);
  current_ = nullptr;
}

void LineWriter::setPicture(std::string_view picture) {
  picture_.assign(picture);
  scanPosition_ = 0;
  pendingField_ = 0;
}

std::size_t LineWriter::scanToField(FileChannel& channel, std::size_t& from) {
  while (from < picture_.size() && picture_[from] != kFieldMark) {
    channels_.writeByte(channel, static_cast<std::uint8_t>(picture_[from]));
    ++from;
  }
  const std::size_t start = from;
  while (from < picture_.size() && picture_[from] == kFieldMark) ++from;
  return from - start;
}

void LineWriter::printPictured(std::int64_t value) {
  StatementGuard guard(*this);
  FileChannel& channel = currentChannel();

  // The field this number fills: the one a previous number's scan stopped at, or the first of
  // the picture. It is taken now, so a refused or failed number leaves no scan behind.
  std::size_t position = scanPosition_;
  std::size_t positions = pendingField_;
  pendingField_ = 0;
  scanPosition_ = 0;
  if (positions == 0) {
    position = 0;
    positions = scanToField(channel, position);
  }
  if (positions == 0 || positions > kMaxFieldPositions) raiseRunError(err::illegalFunctionCall);

  FieldBuffer buffer;
  for (const char byte : formatNumberField(value, positions, buffer)) {
    channels_.writeByte(channel, static_cast<std::uint8_t>(byte));
  }

  // The literal text after the field goes out with this number; a further field waits for the
  // next number, the end of the picture ends the scan.
  const std::size_t next = scanToField(channel, position);
  if (next != 0) {
    pendingField_ = next;
    scanPosition_ = position;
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
