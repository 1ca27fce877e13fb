#include "textfile/number_picture.h"

#include <algorithm>
#include <cstring>

namespace zk::textfile {
namespace {

// Compares rather than divides: a number of a bulletin has at most five digits.
std::size_t digitCount(std::uint32_t magnitude) {
  if (magnitude < 100) return magnitude < 10 ? 1 : 2;
  if (magnitude < 10000) return magnitude < 1000 ? 3 : 4;
  if (magnitude < 1000000) return magnitude < 100000 ? 5 : 6;
  if (magnitude < 100000000) return magnitude < 10000000 ? 7 : 8;
  return magnitude < 1000000000 ? 9 : 10;
}

std::size_t digitCount(std::uint64_t magnitude) {
  std::size_t count = 1;
  for (; magnitude >= 10; magnitude /= 10) ++count;
  return count;
}

// The decimal digits of a magnitude, written leftwards from `end`, two at a time: a division
// costs more than the table look-up that saves every second one.
template <typename Unsigned>
void writeDigits(Unsigned magnitude, char* end) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
}

}  // namespace

std::size_t formatNumberField(std::int64_t value, std::size_t positions, char* out) {
  positions = std::clamp<std::size_t>(positions, 1, kMaxFieldPositions);
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so that the most negative value has one too.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  // 32-bit arithmetic is the cheaper one, and every score and any real rank needs no more.
  const bool narrow = magnitude <= UINT32_MAX;
  const std::size_t digits =
      narrow ? digitCount(static_cast<std::uint32_t>(magnitude)) : digitCount(magnitude);
  const std::size_t needed = digits + (negative ? 1 : 0);

  char* number;  // where the sign or the first digit goes
  std::size_t length;
  if (needed > positions) {
    out[0] = '%';
    number = out + 1;
    length = needed + 1;
  } else {
    // Blanks over the widest field, in fixed-size stores: the number then overwrites its right
    // end, and the padding needs no counting.
    constexpr std::uint64_t kBlanks = 0x2020202020202020;
    static_assert(kMaxFieldPositions % 8 == 0 && kMaxFieldPositions <= kFieldRoom);
    for (std::size_t at = 0; at < kMaxFieldPositions; at += 8) std::memcpy(out + at, &kBlanks, 8);
    number = out + (positions - needed);
    length = positions;
  }
  if (negative) *number = '-';
  char* const end = number + needed;
  if (narrow) {
    writeDigits(static_cast<std::uint32_t>(magnitude), end);
  } else {
    writeDigits(magnitude, end);
  }
  return length;
}

}  // namespace zk::textfile
