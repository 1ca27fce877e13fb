/*
 * Opens, reads, writes and closes numbered channels over host handles. An open resolves the name,
 * goes down either a disk path or a device path, and stores the finished channel in the table as
 * its last step, so a failed open leaves the number free. Input comes from the host through refill
 * into a channel's buffer; output gathers there until flushOutput sends it. Both directions share
 * position: the next byte to read, or the count of bytes still to send. Failures are raised and
 * unwind the call, so guards and unique_ptrs hold whatever is not yet in the table.
 */
#include "textfile/channel_table.h"

#include <algorithm>
#include <new>

#include "errors/error_codes.h"
#include "textfile/device_options.h"
#include "textfile/host_failures.h"
#include "textfile/name_resolution.h"
#include "textfile/named_device.h"

namespace zk::textfile {
namespace {

// ~ widens f to int, so the mask is cut back to eight bits: flags 5 without flag 1 is 5 & 254 = 4.
void clearFlag(FileChannel& channel, std::uint8_t f) {
  channel.flags &= static_cast<std::uint8_t>(~f);
}

// Closes a host handle when an open or a close is abandoned part-way.
class HandleGuard {
 public:
  HandleGuard(host::Host& host, host::Handle& handle) : host_(host), handle_(handle) {}
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  ~HandleGuard() {
    // A negative handle means there is nothing to close. The status is dropped because an error is
    // already being raised.
    if (armed_ && handle_ >= 0) host_.close(handle_);
  }
  void dismiss() { armed_ = false; }

 private:
  host::Host& host_;
  // A reference, so the guard acts on the value the variable has when the scope ends: one set to
  // -1 meanwhile is not closed again. The variable must outlive the guard.
  host::Handle& handle_;
  bool armed_ = true;
};

// A channel's record and buffer; 7 when the memory cannot be had.
std::unique_ptr<FileChannel> newChannel(std::uint16_t bufferSize) {
  // The nothrow forms give null instead of throwing, so both failures meet in one test, and a
  // record without its buffer is freed by its unique_ptr.
  std::unique_ptr<FileChannel> channel(new (std::nothrow) FileChannel);
  if (channel) channel->buffer.reset(new (std::nothrow) std::uint8_t[bufferSize]);
  if (!channel || !channel->buffer) raiseRunError(err::outOfMemory);
  channel->bufferSize = bufferSize;
  return channel;
}

}  // namespace

ChannelTable::~ChannelTable() {
  for (auto& channel : channels_) {
    if (channel && channel->handle >= 0) host_.close(channel->handle);
  }
}

// The order of the checks decides which error is reported when several apply: a name that cannot
// be resolved is reported before a bad number.
void ChannelTable::openChannel(std::string_view name, int number, Mode mode) {
  if (name.empty()) raiseRunError(err::badFileNameOrNumber);
  ResolvedName resolved = resolveChannelName(name, host_);
  if (!validChannelNumber(number)) raiseRunError(err::badFileNameOrNumber);
  if (isOpen(number)) raiseRunError(err::fileAlreadyOpen);
  if (resolved.device != 0) {
    openNamedDevice(name, number, mode, namedDevice(resolved.device));
    return;
  }
  // The comparison comes before openFile, which might create the file. Several inputs may share
  // one path.
  if (mode == Mode::output) {
    for (const auto& other : channels_) {
      if (other && other->device == 0 && other->path == resolved.path) {
        raiseRunError(err::fileAlreadyOpen);
      }
    }
  }

  host::Handle handle = openFile(resolved.path, mode);
  // From here to dismiss(), any raise closes the handle.
  HandleGuard guard(host_, handle);
  host::FileIdentity identity;
  bool hasIdentity = false;
  // Needs an open handle, so it follows openFile; it catches the aliases that the path comparison
  // above cannot see.
  checkIdentityNotOpen(handle, mode, identity, hasIdentity);
  const host::Access access =
      mode == Mode::input ? host::Access::readOnly : host::Access::writeOnly;
  if (const host::Status status = host_.lock(handle, access); !status.ok()) {
    raiseRunError(
        openFailureError(mode == Mode::input ? OpenStep::inputOpen : OpenStep::outputOpen, status));
  }

  host::DeviceInfo info;
  if (const host::Status status = host_.deviceInfo(handle, info); !status.ok()) {
    raiseRunError(status.fault != host::Fault::none ? criticalFaultError(status, true)
                                                    : err::deviceIoError);
  }
  // refill asks for a whole buffer, so a one-byte buffer keeps a read from taking more from a
  // character device than the byte wanted.
  const std::uint16_t bufferSize = info.characterDevice ? 1 : kDiskBufferSize;
  std::unique_ptr<FileChannel> channel = newChannel(bufferSize);

  channel->mode = mode;
  channel->handle = handle;
  // Without moreData, readByte would report the end of the data before its first read.
  channel->flags = flag::moreData;
  if (info.characterDevice) {
    channel->flags |= flag::charDevice;
    if (info.consoleInput) channel->flags |= flag::consoleInput;
    if (info.consoleOutput) channel->flags |= flag::consoleOutput;
    if (!host_.setRawMode(handle).ok()) raiseRunError(err::deviceIoError);
  } else if (mode == Mode::output) {
    // The old contents are still there after the open; the first flush cuts them off.
    channel->flags |= flag::cutPending;
  }
  channel->decideCopying();
  channel->path = std::move(resolved.path);
  channel->identity = identity;
  channel->hasIdentity = hasIdentity;
  // Nothing after this can raise, so the handle passes from the guard to the table without a gap.
  guard.dismiss();
  channels_[static_cast<std::size_t>(number)] = std::move(channel);
}

// Relies on openChannel having checked that the number is valid and free.
void ChannelTable::openNamedDevice(std::string_view name, int number, Mode mode,
                                   const NamedDevice& device) {
  if (!device.unit) raiseRunError(err::deviceUnavailable);
  if (!(mode == Mode::input ? device.allowsInput : device.allowsOutput)) {
    raiseRunError(err::badFileMode);
  }
  // Skips the name and its colon. substr throws if the text is shorter than that; a name that ends
  // at the colon gives empty options.
  const std::string_view options = name.substr(kDeviceNameLength + 1);
  host::SerialSettings serial;
  std::uint8_t width = device.width;
  switch (*device.unit) {
    case host::Device::serial1:
    case host::Device::serial2:
      // A serial port belongs to one channel at a time, whichever direction it was opened for. The
      // printers have no such check.
      for (const auto& other : channels_) {
        if (other && other->device == device.code) raiseRunError(err::fileAlreadyOpen);
      }
      serial = parseSerialOptions(options);
      break;
    case host::Device::printer1:
    case host::Device::printer2:
    case host::Device::printer3:
      // Without BIN the width from the device's own entry stands.
      if (parsePrinterOptions(options)) width = kNoWidthLimit;
      break;
    default:
      break;
  }

  host::Handle handle = -1;
  const host::Access access =
      mode == Mode::input ? host::Access::readOnly : host::Access::writeOnly;
  if (const host::Status status = host_.openDevice(*device.unit, access, serial, handle);
      !status.ok()) {
    // An unknown unit counts as an unavailable device, although the host reports it as a fault;
    // other faults keep their own error.
    raiseRunError(status.fault != host::Fault::none && status.fault != host::Fault::unknownUnit
                      ? criticalFaultError(status, false)
                      : err::deviceUnavailable);
  }
  HandleGuard guard(host_, handle);
  std::unique_ptr<FileChannel> channel = newChannel(kDiskBufferSize);
  channel->mode = mode;
  channel->handle = handle;
  channel->device = device.code;
  channel->flags = flag::moreData;
  channel->setWidth(width);
  guard.dismiss();
  channels_[static_cast<std::size_t>(number)] = std::move(channel);
}

host::Handle ChannelTable::openFile(std::string_view path, Mode mode) {
  host::Handle handle = -1;
  if (mode == Mode::input) {
    const host::Status status = host_.open(path, host::Access::readOnly, handle);
    if (!status.ok()) raiseRunError(openFailureError(OpenStep::inputOpen, status));
    return handle;
  }
  host::Status status = host_.open(path, host::Access::writeOnly, handle);
  if (status.ok()) return handle;
  // Only a plain "file not found" leads on to creating the file. Any other failure, such as a
  // fault, must not be answered with a new file.
  if (status.fault != host::Fault::none || status.error != host::DosError::fileNotFound) {
    raiseRunError(openFailureError(OpenStep::outputOpen, status));
  }
  // The created file is closed and opened again, so a new file reaches the channel through the
  // same write-only open as an existing one.
  status = host_.create(path, handle);
  if (!status.ok()) raiseRunError(openFailureError(OpenStep::outputCreate, status));
  // A fault while the new file's first handle is let go ends the open like any fault.
  status = host_.close(handle);
  handle = -1;
  if (!status.ok()) {
    raiseRunError(status.fault != host::Fault::none ? criticalFaultError(status, true)
                                                    : err::pathFileAccessError);
  }
  status = host_.open(path, host::Access::writeOnly, handle);
  if (!status.ok()) raiseRunError(openFailureError(OpenStep::outputReopen, status));
  return handle;
}

// Two names of one file (a link, a case alias) must not both be written: an output open is
// refused when any other open disk channel holds the same file.
void ChannelTable::checkIdentityNotOpen(host::Handle handle, Mode mode,
                                        host::FileIdentity& identity, bool& hasIdentity) {
  // Filled in for input opens too, since a later output open compares against them. The channel
  // being opened is not in the table yet and so cannot match itself.
  hasIdentity = host_.fileIdentity(handle, identity);
  if (!hasIdentity || mode != Mode::output) return;
  for (const auto& other : channels_) {
    if (other && other->device == 0 && other->hasIdentity && other->identity == identity) {
      raiseRunError(err::fileAlreadyOpen);
    }
  }
}

// Closes in the order given; a close that raises leaves the numbers after it open.
void ChannelTable::closeChannels(std::initializer_list<int> numbers) {
  for (int number : numbers) {
    if (isOpen(number)) closeChannel(number);
  }
}

// From the highest number down: another run that opens the same bulletins in order can then
// take the first only once this run has let go of every one, and never finds a later one held
// after it has emptied the first.
void ChannelTable::closeAllChannels() {
  for (int number = kMaxChannel; number >= 1; --number) {
    if (isOpen(number)) closeChannel(number);
  }
}

void ChannelTable::closeChannel(int number) {
  // The channel leaves the table first: whatever fails below, it is released exactly once.
  std::unique_ptr<FileChannel> channel = std::move(channels_[static_cast<std::size_t>(number)]);
  // Covers the flush: if that raises, the handle is still closed. The guard is dismissed before
  // the close below, so the handle is not closed twice.
  HandleGuard guard(host_, channel->handle);
  if (channel->mode == Mode::output && !channel->isCharDevice()) flushOutput(*channel);
  guard.dismiss();
  const host::Status status = host_.close(channel->handle);
  channel->handle = -1;
  if (!status.ok()) raiseRunError(transferFailureError(*channel, status));
}

// Looks ahead by reading a byte and stepping back over it, so a refill may happen here, but the
// next read still gets the same byte.
std::int16_t ChannelTable::isAtEnd(int number) {
  FileChannel& channel = findChannel(number);
  if (channel.mode == Mode::output) raiseRunError(err::badFileMode);
  if (channel.device == kKeyboardCode) raiseRunError(err::illegalFunctionCall);
  if (readByte(channel) == kEndOfData) return -1;
  unreadByte(channel);
  return 0;
}

bool ChannelTable::refill(FileChannel& channel) {
  std::size_t count = 0;
  const host::Status status =
      host_.read(channel.handle, {channel.buffer.get(), channel.bufferSize}, count);
  if (!status.ok()) raiseRunError(transferFailureError(channel, status));
  // A read of no bytes is the end: with moreData cleared, readByte does not ask the host again.
  if (count == 0) {
    clearFlag(channel, flag::moreData);
    return false;
  }
  channel.count = static_cast<std::uint16_t>(count);
  channel.position = 0;
  return true;
}

void ChannelTable::writeInPieces(FileChannel& channel, std::string_view bytes) {
  // On such a channel each byte must pass through writeByte, which drops Ctrl-Z for character
  // devices and keeps the column.
  if (channel.copyLimit != channel.bufferSize) {
    for (const char byte : bytes) writeByte(channel, static_cast<std::uint8_t>(byte));
    return;
  }
  // As writeByte would: a full buffer is written out when the next byte comes, not before.
  while (!bytes.empty()) {
    if (channel.position == channel.bufferSize) flushOutput(channel);
    // With 510 bytes in a buffer of 512, a text of 5 goes in as 2, then a flush, then 3.
    const std::size_t piece =
        std::min<std::size_t>(bytes.size(), channel.bufferSize - channel.position);
    copyBytes(channel.buffer.get() + channel.position, bytes.substr(0, piece));
    channel.position = static_cast<std::uint16_t>(channel.position + piece);
    bytes.remove_prefix(piece);
  }
}

void ChannelTable::flushOutput(FileChannel& channel) {
  std::size_t written = 0;
  // An empty write cuts the file at the current position, here its start. It comes before the test
  // for pending bytes, so a file closed with nothing written is emptied too.
  if (channel.has(flag::cutPending)) {
    clearFlag(channel, flag::cutPending);
    const host::Status status = host_.write(channel.handle, {}, written);
    if (!status.ok()) raiseRunError(transferFailureError(channel, status));
  }
  if (channel.position == 0) return;
  const std::size_t pending = channel.position;
  // Reset before the write, so bytes whose write fails are not sent again by a later flush.
  channel.position = 0;
  const host::Status status = host_.write(channel.handle, {channel.buffer.get(), pending}, written);
  if (!status.ok()) raiseRunError(transferFailureError(channel, status));
  if (written >= pending) return;
  // The console may report one byte short of a complete write.
  if (channel.has(flag::consoleOutput) && written + 1 == pending) return;
  shortWrite(channel);
}

// A write that took fewer bytes than asked closes the channel at once; what the host took stays.
void ChannelTable::shortWrite(FileChannel& channel) {
  const ErrorCode code = channel.isDiskFile() ? err::diskFull : err::deviceIoError;
  host_.close(channel.handle);
  // Marks the handle as gone, so neither closeChannel's guard nor a destructor closes it again.
  channel.handle = -1;
  // The channel does not know its own number, so it is found by address; 0 is free to mean "not
  // found" because numbers start at 1.
  const std::size_t number = [&] {
    for (std::size_t n = 1; n <= kMaxChannel; ++n) {
      if (channels_[n].get() == &channel) return n;
    }
    return std::size_t{0};
  }();
  // Not in the table when the write belongs to a close, which has taken it out already.
  if (number != 0) channels_[number].reset();
  raiseRunError(code);
}

}  // namespace zk::textfile
