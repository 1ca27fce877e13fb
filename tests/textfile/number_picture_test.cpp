#include "textfile/number_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zk::textfile {
namespace {

struct FieldCase {
  std::int64_t value;
  std::size_t positions;
  std::string bytes;
};

class NumberFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumberFieldTest, FormatsIntoTheField) {
  const FieldCase& c = GetParam();
  FieldBuffer buffer;
  buffer.fill('?');
  EXPECT_EQ(std::string(formatNumberField(c.value, c.positions, buffer)), c.bytes);
}

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Fields, NumberFieldTest,
    ::testing::Values(
        // Right-aligned, the minus sign directly before the digits and inside the field.
        FieldCase{0, 1, "0"}, FieldCase{7, 1, "7"}, FieldCase{0, 3, "  0"}, FieldCase{-7, 3, " -7"},
        FieldCase{-99, 3, "-99"}, FieldCase{42, 6, "    42"},
        // Exactly filling the field takes no overflow mark.
        FieldCase{9999, 4, "9999"}, FieldCase{-9999, 5, "-9999"},
        // One position short, and the sign being the position too many.
        FieldCase{10, 1, "%10"}, FieldCase{-1, 1, "%-1"}, FieldCase{-100, 3, "%-100"},
        // Far beyond the field: the same form, the number in full.
        FieldCase{123456, 1, "%123456"}, FieldCase{-32768, 1, "%-32768"},
        FieldCase{32768, 4, "%32768"}, FieldCase{1000000, 2, "%1000000"},
        // The extremes of the value range.
        FieldCase{kMax64, 1, "%9223372036854775807"}, FieldCase{kMin64, 1, "%-9223372036854775808"},
        FieldCase{kMin64, 24, "    -9223372036854775808"},
        // The widest field.
        FieldCase{5, 24, std::string(23, ' ') + "5"},
        FieldCase{-5, 24, std::string(22, ' ') + "-5"},
        // Around eight digits.
        FieldCase{99999999, 8, "99999999"}, FieldCase{-99999999, 8, "%-99999999"},
        FieldCase{100000000, 9, "100000000"},
        FieldCase{10000000, 24, std::string(16, ' ') + "10000000"}));

// The field rule in its plainest form, to compare with over many values.
std::string expectedField(std::int64_t value, std::size_t positions) {
  const std::string number = std::to_string(value);
  if (number.size() > positions) return "%" + number;
  return std::string(positions - number.size(), ' ') + number;
}

// The bytes of a short field, as a string.
std::string bytesOf(const ShortField& field) {
  char bytes[sizeof field.bytes];
  std::memcpy(bytes, &field.bytes, sizeof bytes);
  return std::string(bytes, field.length);
}

// Both forms of a field against the plain rule; the short form where it holds at most 8 bytes of
// a value of fewer than 9 digits in a field of at most 8 positions, and nowhere else.
TEST(NumberField, EveryDigitCountAndBoundary) {
  std::vector<std::int64_t> values;
  for (std::int64_t v = -1000; v <= 100000; ++v) values.push_back(v);
  for (std::int64_t power = 10; power <= 1000000000000; power *= 10) {
    for (std::int64_t v : {power - 1, power, power + 1, 7 * power / 10 + 3}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  values.push_back(std::numeric_limits<std::int64_t>::min());
  FieldBuffer buffer;
  for (std::int64_t v : values) {
    for (std::size_t positions : {1u, 2u, 4u, 5u, 7u, 8u, 9u, 24u}) {
      const std::string expected = expectedField(v, positions);
      ASSERT_EQ(std::string(formatNumberField(v, positions, buffer)), expected)
          << v << " in " << positions;
      const bool fitsShort =
          positions <= 8 && expected.size() <= 8 && v > -100000000 && v < 100000000;
      const ShortField field = formatShortField(v, positions);
      ASSERT_EQ(field.length != 0, fitsShort) << v << " in " << positions;
      if (fitsShort) {
        ASSERT_EQ(bytesOf(field), expected) << v << " in " << positions;
      }
    }
  }
}

// Repeats, alternations and a value of 0 first: each answer is the field of its own value.
TEST(RecentFields, GiveTheFieldOfEachValue) {
  RecentFields fields;
  const std::pair<std::int64_t, std::size_t> numbers[] = {
      {0, 4},     {0, 4},     {7, 4},      {0, 5}, {7, 5}, {7, 4},        {-7, 4},       {12345, 4},
      {12345, 5}, {12345, 4}, {-32768, 5}, {0, 8}, {0, 4}, {-1234567, 8}, {12345678, 8}, {0, 1}};
  for (const auto& [value, positions] : numbers) {
    EXPECT_EQ(bytesOf(fields.format(value, positions)), expectedField(value, positions))
        << value << " in " << positions;
  }
}

}  // namespace
}  // namespace zk::textfile
