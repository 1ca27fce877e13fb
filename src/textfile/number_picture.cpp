#include "textfile/number_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zk::textfile {
namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr std::uint64_t kBlanks = 0x2020202020202020;
constexpr std::uint32_t kEightDigitLimit = 100000000;

// The decimal digits of a magnitude, written leftwards from `end`, two at a time: a division
// costs more than the table look-up that saves every second one.
void writeDigits(std::uint64_t magnitude, char* end) {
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

std::size_t digitCount(std::uint64_t magnitude) {
  std::size_t count = 1;
  for (; magnitude >= 10; magnitude /= 10) ++count;
  return count;
}

// The eight decimal digits of a magnitude below 10^8, leading zeros included, one to a byte in
// memory order: divided in halves, quarters and single digits, all lanes of one word at once.
// Every number of a bulletin is such a magnitude, and this has no branch that depends on the
// value: the lengths vary from entry to entry, and mispredicted branches cost more.
std::uint64_t eightDigitValues(std::uint32_t magnitude) {
  // Lanes of 32 bits: the first four digits, then the last four.
  const std::uint64_t fours = (magnitude / 10000) | (std::uint64_t{magnitude % 10000} << 32);
  // (v * 10486) >> 20 is v / 100 for v below 10^4, and (v * 103) >> 10 is v / 10 below 100.
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;
  const std::uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);  // lanes of 16 bits
  const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((twos - tens * 10) << 8);
}

// The magnitude's digits right-aligned in eight bytes, blanks before them, as one word whose
// bytes are in memory order; `digits` says how many there are.
std::uint64_t eightCharacters(std::uint32_t magnitude, std::size_t& digits) {
  const std::uint64_t values = eightDigitValues(magnitude);
  // The leading zeros are the word's low bytes that are zero; the last digit always counts.
  const auto leadingZeros =
      static_cast<std::size_t>(std::countr_zero(values | (std::uint64_t{1} << 56))) / 8;
  digits = 8 - leadingZeros;
  const std::uint64_t kept = ~std::uint64_t{0} << (8 * leadingZeros);
  return ((values + 0x3030303030303030) & kept) | (kBlanks & ~kept);
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::uint64_t magnitudeOf(std::int64_t value) {
  // In unsigned arithmetic, so that the most negative value has one too.
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

}  // namespace

ShortField formatShortField(std::int64_t value, std::size_t positions) {
  const std::uint64_t magnitude = magnitudeOf(value);
  if (!kLittleEndian || positions < 1 || positions > kShortFieldSize ||
      magnitude >= kEightDigitLimit) {
    return {};
  }
  std::size_t digits;
  std::uint64_t word = eightCharacters(static_cast<std::uint32_t>(magnitude), digits);
  const bool negative = value < 0;
  const std::size_t needed = digits + (negative ? 1 : 0);
  const bool overflow = needed > positions;
  const std::size_t length = overflow ? needed + 1 : positions;
  if (length > kShortFieldSize) return {};
  // The sign, then the overflow mark, each in the blank before the number when there is one; an
  // unused one changes nothing, wherever it points.
  constexpr std::uint64_t kMinusOverBlank = '-' ^ ' ';
  constexpr std::uint64_t kPercentOverBlank = '%' ^ ' ';
  word ^= (negative ? kMinusOverBlank : 0) << (8 * ((7 - digits) & 7));
  word ^= (overflow ? kPercentOverBlank : 0) << (8 * ((7 - needed) & 7));
  // The field is the word's last `length` bytes.
  return {word >> (8 * (8 - length)), length};
}

std::string_view formatNumberField(std::int64_t value, std::size_t positions, FieldBuffer& out) {
  positions = std::clamp<std::size_t>(positions, 1, kMaxFieldPositions);
  const bool negative = value < 0;
  const std::uint64_t magnitude = magnitudeOf(value);
  // The number ends at the end of the buffer. Blanks under the widest field first, in fixed-size
  // stores, so that the padding needs no counting.
  static_assert(kMaxFieldPositions % 8 == 0 && kMaxFieldPositions < kFieldRoom);
  char* const end = out.data() + out.size();
  for (char* at = end - kMaxFieldPositions; at < end; at += 8) std::memcpy(at, &kBlanks, 8);

  std::size_t digits;
  if (kLittleEndian && magnitude < kEightDigitLimit) {
    const std::uint64_t word = eightCharacters(static_cast<std::uint32_t>(magnitude), digits);
    std::memcpy(end - 8, &word, 8);
  } else {
    digits = digitCount(magnitude);
    writeDigits(magnitude, end);
  }
  const std::size_t needed = digits + (negative ? 1 : 0);
  const bool overflow = needed > positions;
  // Both bytes lie inside the field or just before it, and are written either way.
  end[-1 - static_cast<std::ptrdiff_t>(digits)] = negative ? '-' : ' ';
  end[-1 - static_cast<std::ptrdiff_t>(needed)] = overflow ? '%' : ' ';
  const std::size_t length = overflow ? needed + 1 : positions;
  return {end - length, length};
}

}  // namespace zk::textfile
