// Number pictures: literal text around numeric fields of '#', and a number written into a field,
// right-aligned in its positions or, when it does not fit, in the overflow form "%" followed by
// the whole number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zk::textfile {

// The widest numeric field a picture may hold.
inline constexpr std::size_t kMaxFieldPositions = 24;
inline constexpr char kFieldMark = '#';

// A stretch of a picture: literal bytes from `start` to `fieldStart`, then the run of '#' of a
// numeric field up to `fieldEnd` (empty at the end of the picture).
struct PictureStretch {
  std::size_t start = 0;
  std::size_t fieldStart = 0;
  std::size_t fieldEnd = 0;
  constexpr std::size_t positions() const { return fieldEnd - fieldStart; }
};

// A picture whose first two stretches are found once, when it is made: a number's statement then
// only looks them up. It views its bytes, which must outlive it; the bulletins' pictures are
// constants, read when the program is compiled.
class NumberPicture {
 public:
  constexpr NumberPicture() = default;
  constexpr explicit NumberPicture(std::string_view text)
      : text_(text), first_(stretchFrom(0)), second_(stretchFrom(first_.fieldEnd)) {}

  constexpr std::string_view text() const { return text_; }
  constexpr const PictureStretch& first() const { return first_; }
  // The stretch after the first field.
  constexpr const PictureStretch& second() const { return second_; }
  constexpr PictureStretch stretchFrom(std::size_t start) const {
    std::size_t fieldStart = start;
    while (fieldStart < text_.size() && text_[fieldStart] != kFieldMark) ++fieldStart;
    std::size_t fieldEnd = fieldStart;
    while (fieldEnd < text_.size() && text_[fieldEnd] == kFieldMark) ++fieldEnd;
    return {start, fieldStart, fieldEnd};
  }
  constexpr std::string_view literal(const PictureStretch& stretch) const {
    return {text_.data() + stretch.start, stretch.fieldStart - stretch.start};
  }

 private:
  std::string_view text_;
  PictureStretch first_;
  PictureStretch second_;
};

// Room for a full field of kMaxFieldPositions, and for the overflow form of any 64-bit value
// ("%", "-" and 19 digits).
inline constexpr std::size_t kFieldRoom = 32;
using FieldBuffer = std::array<char, kFieldRoom>;

// Formats value into a field of 1 to kMaxFieldPositions positions. The bytes are placed at the
// end of out and the result views them. A value that needs more positions than the field has,
// its minus sign counted, takes the overflow form, whatever the excess.
std::string_view formatNumberField(std::int64_t value, std::size_t positions, FieldBuffer& out);

// A field of at most 8 bytes held in one word, its bytes in memory order: every number of a
// bulletin, which then goes to the buffer as one move instead of through memory twice.
inline constexpr std::size_t kShortFieldSize = 8;
struct ShortField {
  std::uint64_t bytes = 0;
  std::size_t length = 0;  // 0: the field is no such one
};
// The bytes of formatNumberField when the field has at most 8 positions, the value fewer than 9
// digits and the result at most 8 bytes; else a length of 0.
ShortField formatShortField(std::int64_t value, std::size_t positions);

// formatShortField with a memory of the last number formatted into a field of each width. The
// two bulletins write the same numbers into the same fields, so every second one is known.
class RecentFields {
 public:
  ShortField format(std::int64_t value, std::size_t positions) {
    if (positions >= last_.size()) return {};  // too wide for a short field
    Field& last = last_[positions];
    if (last.field.length == 0 || last.value != value) {
      last.field = formatShortField(value, positions);
      last.value = value;
    }
    return last.field;
  }

 private:
  struct Field {
    std::int64_t value = 0;
    ShortField field;  // none before the first number
  };
  std::array<Field, kShortFieldSize + 1> last_;
};

}  // namespace zk::textfile
