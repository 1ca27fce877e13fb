#include "textfile/field_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "errors/error_codes.h"
#include "textfile/number_syntax.h"

namespace zk::textfile {
namespace {

enum class FieldKind { string, integer };

constexpr std::size_t kWorkAreaSize = 255;
// A raw text this long is refused while it is gathered, so no field ever holds more.
constexpr std::size_t kRawTextLimit = 32767;

// Strings take their room from memory that may run out: that is 14, "Out of string space".
template <typename F>
auto withStringSpace(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    raiseRunError(err::outOfStringSpace);
  }
}

// The raw text of one field: bytes go into a 255-byte work area, whose content moves into the
// string each time the area is full; the pieces are joined when the field ends.
class RawText {
 public:
  void store(int byte) {
    if (fill_ == area_.size()) spill();
    area_[fill_++] = static_cast<char>(byte);
    if (gathered_.size() + fill_ >= kRawTextLimit) raiseRunError(err::illegalFunctionCall);
  }

  void append(std::string_view bytes) {
    while (!bytes.empty()) {
      if (fill_ == area_.size()) spill();
      const std::size_t n = std::min(bytes.size(), area_.size() - fill_);
      std::memcpy(area_.data() + fill_, bytes.data(), n);
      fill_ += n;
      if (gathered_.size() + fill_ >= kRawTextLimit) raiseRunError(err::illegalFunctionCall);
      bytes.remove_prefix(n);
    }
  }

  std::string_view joined() {
    if (gathered_.empty()) return {area_.data(), fill_};
    spill();
    return gathered_;
  }

 private:
  void spill() {
    withStringSpace([&] {
      // Grown by hand so that the string never takes more room than the longest raw text.
      if (gathered_.capacity() - gathered_.size() < fill_) {
        gathered_.reserve(
            std::min(kRawTextLimit, std::max(gathered_.size() + fill_, 2 * gathered_.capacity())));
      }
      gathered_.append(area_.data(), fill_);
    });
    fill_ = 0;
  }

  std::array<char, kWorkAreaSize> area_;
  std::size_t fill_ = 0;
  std::string gathered_;
};

// A byte of an unquoted field that is simply kept: no delimiter, nothing dropped, no end of data.
bool isOrdinary(std::uint8_t byte, FieldKind kind) {
  switch (byte) {
    case ',':
    case '\r':
    case '\n':
    case 0:
    case kCtrlZ:
      return false;
    case ' ':
      return kind == FieldKind::string;
    default:
      return true;
  }
}

// Where the run of ordinary bytes that starts at `at` ends, at most at `end`. Inlined, like
// takeWholeField: with the field's kind a constant, each read keeps only its own tests.
[[gnu::always_inline]] inline std::size_t ordinaryRunEnd(const std::uint8_t* data, std::size_t at,
                                                         std::size_t end, FieldKind kind) {
#if defined(__SSE2__)
  // Sixteen bytes tested at once against the bytes that are not ordinary, as isOrdinary names them.
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  const __m128i space = _mm_set1_epi8(' ');
  const auto stopsIn = [&](std::size_t from) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, carriageReturn)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, nul)));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, ctrlZ));
    if (kind == FieldKind::integer) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, space));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(stops));
  };
  // A name is up to some 30 bytes: thirty-two at a time, so that its length decides no branch.
  if (kind == FieldKind::string) {
    for (; end - at >= 32; at += 32) {
      const std::uint32_t mask = stopsIn(at) | (stopsIn(at + 16) << 16);
      if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  for (; end - at >= 16; at += 16) {
    const std::uint32_t mask = stopsIn(at);
    if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  while (at < end && isOrdinary(data[at], kind)) ++at;
  return at;
}

// Most fields lie whole in the channel's buffer, unquoted and ended by a comma or by CR LF: such
// a field's raw text is viewed where it lies and the channel moved past its delimiter. Anything
// else (a quote, a field that crosses the buffer's end, any other delimiter) is left untouched
// for the byte-by-byte scan, which gives the same result.
[[gnu::always_inline]] inline bool takeWholeField(FileChannel& channel, FieldKind kind,
                                                  std::string_view& raw) {
  if (!channel.has(flag::moreData)) return false;
  const std::uint8_t* const data = channel.buffer.get();
  const std::size_t end = channel.count;
  std::size_t at = channel.position;
  while (at < end && data[at] == ' ') ++at;
  const std::size_t start = at;
  if (at == end || (kind == FieldKind::string && data[at] == '"')) return false;
  at = ordinaryRunEnd(data, at, end, kind);
  if (at == start || at == end) return false;
  std::size_t next = at + 1;
  if (data[at] == '\r') {
    // A named device is not read beyond the CR; in a file the LF belongs to the line end.
    if (channel.device != 0 || next == end || data[next] != '\n') return false;
    ++next;
  } else if (data[at] != ',') {
    return false;
  }
  raw = {reinterpret_cast<const char*>(data) + start, at - start};
  channel.position = static_cast<std::uint16_t>(next);
  return true;
}

// Reads one field's bytes from the channel into the raw text. The channel is left just after the
// delimiter that the field consumed, or on the byte that was stepped back over.
class FieldScan {
 public:
  FieldScan(ChannelTable& channels, FileChannel& channel, RawText& raw)
      : channels_(channels), channel_(channel), raw_(raw) {}

  void run(FieldKind kind) {
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEndOfData) raiseRunError(err::inputPastEndOfFile);
    if (kind == FieldKind::string && byte == '"') {
      scanQuoted();
    } else {
      scanUnquoted(kind, byte);
    }
  }

 private:
  int read() { return channels_.readByte(channel_); }

  // The opening quote is kept so the value knows the field was quoted.
  void scanQuoted() {
    raw_.store('"');
    for (int byte = read(); byte != kEndOfData && byte != '"'; byte = read()) {
      if (byte != 0) raw_.store(byte);
    }
    skipToDelimiter();
  }

  void scanUnquoted(FieldKind kind, int byte) {
    // A LF never ends a field, and a CR right after it is not a line end either.
    bool afterLineFeed = false;
    for (;; byte = read()) {
      if (byte == kEndOfData) return skipToDelimiter();
      if (byte == ',') return;
      if (byte == ' ' && kind == FieldKind::integer) return skipToDelimiter();
      if (byte == '\r' && !afterLineFeed) return finishLine();
      const bool lineFeed = byte == '\n';
      if (lineFeed) {
        if (kind == FieldKind::integer) raw_.store(byte);
      } else if (byte != 0 && byte != '\r') {
        raw_.store(byte);
        takeOrdinaryRun(kind);
      }
      afterLineFeed = lineFeed;
    }
  }

  // Most of a field is bytes that need no decision: they are taken from the channel's buffer a
  // run at a time instead of one read each.
  void takeOrdinaryRun(FieldKind kind) {
    const std::uint8_t* const data = channel_.buffer.get();
    const std::size_t end = ordinaryRunEnd(data, channel_.position, channel_.count, kind);
    raw_.append({reinterpret_cast<const char*>(data) + channel_.position, end - channel_.position});
    channel_.position = static_cast<std::uint16_t>(end);
  }

  // After a closing quote, a space or the end: spaces, then at most one comma or line end.
  void skipToDelimiter() {
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEndOfData || byte == ',') return;
    if (byte == '\r') return finishLine();
    ChannelTable::unreadByte(channel_);
  }

  // A CR has been consumed; in a file a LF right after it belongs to the same line end. A named
  // device is not read beyond the CR, which would wait for the next line.
  void finishLine() {
    if (channel_.device != 0) return;
    const int byte = read();
    if (byte != kEndOfData && byte != '\n') ChannelTable::unreadByte(channel_);
  }

  ChannelTable& channels_;
  FileChannel& channel_;
  RawText& raw_;
};

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The string value: after leading blanks, a quoted text up to its closing quote or the end, else
// everything without its trailing spaces.
std::string_view stringValue(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isLeadingBlank(text[start])) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    return text.substr(0, text.find('"'));
  }
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

void assignString(std::string& value, std::string_view rawText) {
  const std::string_view text = stringValue(rawText);
  // Into the variable's own room, where it fits: no new string for every entry, and a plain copy.
  if (text.size() <= value.capacity()) {
    value.clear();
    value.append(text);
    return;
  }
  // A failed assignment leaves the variable as it was.
  withStringSpace([&] { value.assign(text); });
}

}  // namespace

void FieldReader::beginFieldInput(int number) {
  FileChannel& channel = channels_.findChannel(number);
  if (channel.mode == Mode::output) raiseRunError(err::inputPastEndOfFile);
  current_ = &channel;
}

FileChannel& FieldReader::currentChannel() {
  // A read outside a field statement has no channel to name.
  if (current_ == nullptr) raiseRunError(err::badFileNameOrNumber);
  return *current_;
}

void FieldReader::readStringField(std::string& value) {
  FileChannel& channel = currentChannel();
  std::string_view text;
  if (takeWholeField(channel, FieldKind::string, text)) return assignString(value, text);
  RawText raw;
  FieldScan(channels_, channel, raw).run(FieldKind::string);
  assignString(value, raw.joined());
}

void FieldReader::readIntegerField(std::int16_t& value) {
  FileChannel& channel = currentChannel();
  std::string_view text;
  if (takeWholeField(channel, FieldKind::integer, text)) {
    value = integerFieldValue(text);
    return;
  }
  RawText raw;
  FieldScan(channels_, channel, raw).run(FieldKind::integer);
  value = integerFieldValue(raw.joined());
}

}  // namespace zk::textfile
