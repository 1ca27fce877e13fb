#include "textfile/number_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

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
        FieldCase{-5, 24, std::string(22, ' ') + "-5"}));

}  // namespace
}  // namespace zk::textfile
