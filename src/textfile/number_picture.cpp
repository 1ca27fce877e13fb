#include "textfile/number_picture.h"

#include <algorithm>
#include <cstring>

namespace zk::textfile {
namespace {

// The decimal digits of a magnitude, written leftwards from `first`.
template <typename Unsigned>
std::size_t writeDigits(Unsigned magnitude, FieldBuffer& out, std::size_t first) {
  do {
    out[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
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
