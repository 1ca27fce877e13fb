#include "textfile/number_syntax.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "errors/error_codes.h"

namespace zk::textfile {
namespace {

// From the number's first byte on, no more than this many bytes of the raw text are looked at.
constexpr std::size_t kExaminedBytes = 255;
// Beyond any exponent that can matter: 255 bytes hold at most 255 digits.
constexpr long kExponentCap = 100000;
// Magnitudes of radix numbers are held up to here; more than 32 bits is no defined number.
constexpr std::uint64_t kRadixCap = std::uint64_t{1} << 33;

constexpr std::int64_t kInt16Max = 32767;
constexpr std::int64_t kInt32Max = 2147483647;

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// A decimal number may be broken by these anywhere without ending it.
bool isIgnoredInDecimal(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int radixDigit(char c, unsigned radix) {
  const char u = upper(c);
  int digit = -1;
  if (isDigit(u)) {
    digit = u - '0';
  } else if (u >= 'A' && u <= 'F') {
    digit = u - 'A' + 10;
  }
  return digit < static_cast<int>(radix) ? digit : -1;
}

// The byte directly after a number may mark its type. % wants an integer that fits in 16 bits,
// & one that fits in 32 bits; ! and # take anything; any other byte is no mark.
void checkTypeMark(std::string_view text, std::size_t end, bool integerForm, bool fits16,
                   bool fits32) {
  if (end >= text.size()) return;
  if ((text[end] == '%' && !(integerForm && fits16)) ||
      (text[end] == '&' && !(integerForm && fits32))) {
    raiseRunError(err::typeMismatch);
  }
}

// Hexadecimal or octal digits after the prefix. 0 to 65535 is read as 16 bits in two's
// complement, so &HFFFF is -1; a negative value stands as it is.
std::int16_t radixValue(std::string_view text, unsigned radix) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  bool anyDigit = false;
  for (int digit; i < text.size() && (digit = radixDigit(text[i], radix)) >= 0; ++i) {
    anyDigit = true;
    magnitude = std::min(magnitude * radix + static_cast<unsigned>(digit), kRadixCap);
  }
  if (!anyDigit) return 0;
  const bool fits16 = negative ? magnitude <= 32768 : magnitude <= 0xFFFF;
  const std::uint64_t limit32 = negative ? std::uint64_t{kInt32Max} + 1 : 0xFFFFFFFF;
  const bool fits32 = magnitude <= limit32;
  checkTypeMark(text, i, true, fits16, fits32);
  if (!fits16) raiseRunError(err::overflow);
  if (negative) return static_cast<std::int16_t>(-static_cast<std::int32_t>(magnitude));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
}

// A decimal number as written: its significant digits and where the point stands among them.
struct Decimal {
  bool negative = false;
  bool anyDigit = false;
  bool integerForm = true;                    // no point and no exponent
  std::array<char, kExaminedBytes> digits{};  // the first one is never 0
  std::size_t count = 0;
  long scale = 0;       // the value is 0.d1d2d3... times 10 to this power
  std::size_t end = 0;  // the byte that ended the number
};

long readExponent(std::string_view text, std::size_t& i) {
  while (i < text.size() && isIgnoredInDecimal(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long exponent = 0;
  for (; i < text.size(); ++i) {
    if (isIgnoredInDecimal(text[i])) continue;
    if (!isDigit(text[i])) break;
    exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
  }
  // No digit after the letter is an exponent of 0.
  return negative ? -exponent : exponent;
}

Decimal parseDecimal(std::string_view text) {
  Decimal number;
  std::size_t i = 0;
  while (i < text.size() && isIgnoredInDecimal(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isIgnoredInDecimal(c)) continue;
    if (isDigit(c)) {
      number.anyDigit = true;
      if (number.count > 0 || c != '0') {
        number.digits[number.count++] = c;
        if (!seenPoint) ++number.scale;
      } else if (seenPoint) {
        --number.scale;  // a zero between the point and the first significant digit
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      number.integerForm = false;
    } else if (upper(c) == 'E' || upper(c) == 'D') {
      number.integerForm = false;
      ++i;
      number.scale += readExponent(text, i);
      break;
    } else {
      break;  // a second point ends the number like any other byte that does not fit
    }
  }
  number.end = i;
  return number;
}

// Ties go to the even neighbour. x is not negative and far below 2^52, so the fraction is exact.
double roundHalfEven(double x) {
  const double whole = std::floor(x);
  const double fraction = x - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) return whole + 1.0;
  return whole;
}

// The number as a double, correctly rounded from its digits; only asked for magnitudes from 0.1
// to below 100000, where every double is in range.
double toDouble(const Decimal& number) {
  std::array<char, kExaminedBytes + 16> chars{};
  char* last = std::copy_n(number.digits.begin(), number.count, chars.begin());
  *last++ = 'e';
  last = std::to_chars(last, chars.end(), number.scale - static_cast<long>(number.count)).ptr;
  double value = 0.0;
  std::from_chars(chars.data(), last, value, std::chars_format::general);
  return value;
}

std::int16_t decimalValue(std::string_view text) {
  const Decimal number = parseDecimal(text);
  if (!number.anyDigit) return 0;

  // A number written as an integer is exact: its scale is its count of digits.
  std::int64_t exact = 0;
  const bool small = number.integerForm && number.count <= 10;
  if (small) {
    for (std::size_t k = 0; k < number.count; ++k) exact = exact * 10 + (number.digits[k] - '0');
  }
  const std::int64_t limit16 = number.negative ? kInt16Max + 1 : kInt16Max;
  const std::int64_t limit32 = number.negative ? kInt32Max + 1 : kInt32Max;
  const bool fits16 = small && exact <= limit16;
  const bool fits32 = small && exact <= limit32;
  checkTypeMark(text, number.end, number.integerForm, fits16, fits32);

  if (number.integerForm) {
    if (!fits16) raiseRunError(err::overflow);
    return static_cast<std::int16_t>(number.negative ? -exact : exact);
  }
  if (number.count == 0 || number.scale < 0) return 0;  // below 0.1: rounds to 0
  if (number.scale > 5) raiseRunError(err::overflow);   // 100000 or more, up to beyond any double
  const double rounded = roundHalfEven(toDouble(number));
  if (rounded > static_cast<double>(limit16)) raiseRunError(err::overflow);
  const auto magnitude = static_cast<std::int64_t>(rounded);
  return static_cast<std::int16_t>(number.negative ? -magnitude : magnitude);
}

// Most scores are a few digits with perhaps a sign, and nothing else: their value is the number
// itself, whatever the general rules would take longer to find.
bool plainShortInteger(std::string_view text, std::int16_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 5) return false;
  int magnitude = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > (negative ? 32768 : 32767)) return false;
  value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

std::int16_t integerFieldValue(std::string_view rawText) {
  if (std::int16_t value; plainShortInteger(rawText, value)) return value;
  std::size_t start = 0;
  while (start < rawText.size() && isLeadingBlank(rawText[start])) ++start;
  const std::string_view text = rawText.substr(start, kExaminedBytes);
  if (!text.empty() && text[0] == '&') {
    const char prefix = text.size() > 1 ? upper(text[1]) : '\0';
    if (prefix == 'H') return radixValue(text.substr(2), 16);
    if (prefix == 'O') return radixValue(text.substr(2), 8);
    return radixValue(text.substr(1), 8);  // the digits begin right after the &
  }
  return decimalValue(text);
}

}  // namespace zk::textfile
