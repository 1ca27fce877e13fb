// The number syntax of integer fields: how the raw text of a field becomes a 16-bit integer.
#pragma once

#include <cstdint>
#include <string_view>

namespace zk::textfile {

// The value of an integer field from its raw text: decimal (sign, point, E or D exponent, blanks
// ignored inside), &H hexadecimal, &O or & octal, an optional type mark % & ! #. Text without a
// digit gives 0. Raises 6 "Overflow" and 13 "Type mismatch"; depends on nothing but the text.
std::int16_t integerFieldValue(std::string_view rawText);

}  // namespace zk::textfile
