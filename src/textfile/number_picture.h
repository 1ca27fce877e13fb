// A number written into the numeric field of a picture: right-aligned in the field's positions,
// or, when it does not fit, the overflow form "%" followed by the whole number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zk::textfile {

// The widest numeric field a picture may hold.
inline constexpr std::size_t kMaxFieldPositions = 24;

// Room for a full field of kMaxFieldPositions, and for the overflow form of any 64-bit value
// ("%", "-" and 19 digits).
using FieldBuffer = std::array<char, 32>;

// Formats value into a field of 1 to kMaxFieldPositions positions. The bytes are placed in out
// and the result views them. A value that needs more positions than the field has, its minus
// sign counted, takes the overflow form, whatever the excess.
std::string_view formatNumberField(std::int64_t value, std::size_t positions, FieldBuffer& out);

}  // namespace zk::textfile
