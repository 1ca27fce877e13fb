#include "textfile/number_picture.h"

#include <algorithm>
#include <cstring>

namespace zk::textfile {
namespace {

// The decimal digits of a magnitude, written leftwards from `first`, two at a time: a division
// costs more than the table look-up that saves every second one.
template <typename Unsigned>
std::size_t writeDigits(Unsigned magnitude, FieldBuffer& out, std::size_t first) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    out[--first] = kPairs[pair + 1];
    out[--first] = kPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    out[--first] = kPairs[pair + 1];
    out[--first] = kPairs[pair];
  } else {
    out[--first] = static_cast<char>('0' + magnitude);
  }
  return first;
}

}  // namespace

std::string_view formatNumberField(std::int64_t value, std::size_t positions, FieldBuffer& out) {
  positions = std::clamp<std::size_t>(positions, 1, kMaxFieldPositions);
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so that the most negative value has one too.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);

  // The digits are produced from the right, at the end of the buffer. 32-bit division is the
  // cheaper one, and every score and any real rank needs no more.
  std::size_t first = magnitude <= UINT32_MAX
                          ? writeDigits(static_cast<std::uint32_t>(magnitude), out, out.size())
                          : writeDigits(magnitude, out, out.size());
  if (negative) out[--first] = '-';

  const std::size_t needed = out.size() - first;
  if (needed > positions) {
    out[--first] = '%';
  } else {
    const std::size_t padding = positions - needed;
    first -= padding;
    std::memset(out.data() + first, ' ', padding);
  }
  return {out.data() + first, out.size() - first};
}

}  // namespace zk::textfile
