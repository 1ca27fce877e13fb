/*
 * Table-driven checks of how integerFieldValue turns the text of a number into a signed 16-bit
 * integer. Each test passes a labelled list of rows to expectAll, which converts every row on its
 * own and compares the raised error code and, where success is expected, the value. The rows share
 * no state, so their order does not matter. Many of them sit in pairs on either side of a limit,
 * so changing one digit or blank can move a row to the other side.
 */
#include "textfile/number_syntax.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "errors/error_codes.h"
#include "support/run_error_matchers.h"

namespace zk::textfile {
namespace {

using test::raisedCode;

// Overflow is expected when the number is well formed but its rounded value does not fit 16 bits;
// mismatch is expected when a trailing type mark conflicts with the number before it.
constexpr ErrorCode kOverflow = err::overflow;
constexpr ErrorCode kMismatch = err::typeMismatch;

struct Case {
  // Being a std::string lets rows build long inputs by concatenation.
  std::string text;
  std::int16_t value;
  // Zero means the conversion must succeed; with any other code, the row's value is only a
  // placeholder.
  ErrorCode error = 0;
};

void expectAll(const char* group, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    std::int16_t value = 0;
    const ErrorCode error = raisedCode([&] { value = integerFieldValue(c.text); });
    // A non-fatal check, so one bad row does not hide the rows after it; group and text identify
    // the row in the output.
    EXPECT_EQ(error, c.error) << group << ": \"" << c.text << "\"";
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << group << ": \"" << c.text << "\"";
    }
  }
}

// Rounding comes before the range check: 32767.5 ties to the even 32768 and overflows, while
// -32768.5 ties to -32768 and still fits.
TEST(NumberSyntax, HalvesGoToTheEvenNeighbourWhateverTheExponent) {
  expectAll("rounding", {
                            {"0.5", 0},
                            {"1.5", 2},
                            {"-0.5", 0},
                            {"-1.5", -2},
                            {"0.49999999999999", 0},
                            {"5E-1", 0},
                            {"15E-1", 2},
                            {"25E-1", 2},
                            {"325E-1", 32},
                            {"0." + std::string(41, '0') + "25E42", 2},
                            {"32766.5", 32766},
                            {"3.27665E4", 32766},
                            {"327665000000000000000E-16", 32766},
                            {"32767.49", 32767},
                            {"3.27674999E4", 32767},
                            {"327675E-1", 0, kOverflow},
                            {"-32767.5", -32768},
                            {"-327685E-1", -32768},
                            {"-32768.49", -32768},
                            {"-32768.6", 0, kOverflow},
                            {"-32769.5", 0, kOverflow},
                        });
}

// A number with a point or an exponent is rounded as the double it converts to: these digits
// lie closer to 2.5 than any other double.
TEST(NumberSyntax, RoundsTheNearestDouble) {
  // The second text converts to exactly 3.5, a tie that goes to 4; rounding its decimal digits
  // directly would give 3.
  expectAll("double", {{"2.5000000000000001", 2}, {"3.4999999999999999", 4}});
}

// Size is judged by value, not by digit count or exponent alone: 0E400 is zero, and leading zeros
// are harmless in both the digits and the exponent.
TEST(NumberSyntax, MagnitudesFarOutsideTheRange) {
  expectAll("magnitude", {
                             {"1E-5", 0},
                             {"1E-400", 0},
                             {"-1E-400", 0},
                             {"1E-99999999999999999999", 0},
                             {"0E400", 0},
                             {"0.0001E4", 1},
                             {"1E0000000000000000000000003", 1000},
                             {"0.1E6", 0, kOverflow},
                             {"0.99999E5", 0, kOverflow},
                             {"1E308", 0, kOverflow},
                             {"-1E400", 0, kOverflow},
                             {"99999999999999999999999", 0, kOverflow},
                             {"-32769", 0, kOverflow},
                             {"000000000000000000000000032767", 32767},
                             {"-000032768", -32768},
                             {"0000000000040000", 0, kOverflow},
                         });
}

// A blank does not shield a mark: in the row with a tab before the percent sign, the mark still
// meets a number with a point and raises a mismatch.
TEST(NumberSyntax, BlanksInsideADecimalNumberAreIgnored) {
  expectAll("blanks", {
                          {"\t\n 7", 7},
                          {"1 2\t3\n4\r5", 12345},
                          {"- 5", -5},
                          {"1 . 5", 2},
                          {"1E 2", 100},
                          {"1E- 2", 0},
                          {"12 %", 12},
                          {"1.5\t%", 0, kMismatch},
                          {"1e3", 1000},
                          {"12d1", 120},
                      });
}

// Leading blanks are outside the count, but blanks after the first character use it up. With "1"
// and 253 tabs, the "2" is byte 255 and gives 12; one more tab makes it byte 256, leaving 1.
TEST(NumberSyntax, OnlyThe255BytesFromTheNumbersStartAreExamined) {
  const std::string tabs251(251, '\t');
  const std::string tabs252(252, '\t');
  expectAll("window", {
                          {std::string(300, '\t') + "1", 1},
                          {"1" + tabs252 + "\t2", 12},
                          {"1" + tabs252 + "\t\t2", 1},
                          {"1.5" + tabs251 + "%", 0, kMismatch},
                          {"1.5" + tabs252 + "%", 2},
                          {std::string(254, '0') + "1", 1},
                          {std::string(255, '0') + "1", 0},
                      });
}

// Without a letter the ampersand means octal, so &12.5 reads 12 octal, stops at the point and
// gives 10. Unsigned patterns from 8000 to FFFF hexadecimal wrap to negatives, but an explicit
// minus is range-checked. Unlike in decimal numbers, a blank ends the digits.
TEST(NumberSyntax, HexadecimalAndOctal) {
  expectAll("radix", {
                         {"&hff", 255},
                         {"&hFf", 255},
                         {"&o17", 15},
                         {"&H7FFF", 32767},
                         {"&H8000", -32768},
                         {"&H-10", -16},
                         {"&H+1F", 31},
                         {"&H-8000", -32768},
                         {"&H-8001", 0, kOverflow},
                         {"&H", 0},
                         {"&", 0},
                         {"&HG", 0},
                         {"&8", 0},
                         {"&O78", 7},
                         {"&12.5", 10},
                         {"&H1 0", 1},
                         {"\t&H10", 16},
                     });
}

// The percent mark requires a 16-bit whole number and the ampersand a 32-bit one, otherwise a
// mismatch results. 40000& passes its mark and then overflows the 16-bit result. Either mark
// rejects a point or exponent, even in 1E2&.
TEST(NumberSyntax, TypeMarks) {
  expectAll("marks", {
                         {"12#", 12},
                         {"1.5!", 2},
                         {"1.5#", 2},
                         {"12%%", 12},
                         {"32767%", 32767},
                         {"-32768%", -32768},
                         {"32768%", 0, kMismatch},
                         {"40000&", 0, kOverflow},
                         {"2147483647&", 0, kOverflow},
                         {"-2147483648&", 0, kOverflow},
                         {"2147483648&", 0, kMismatch},
                         {"-2147483649&", 0, kMismatch},
                         {"99999999999&", 0, kMismatch},
                         {"1E2&", 0, kMismatch},
                         {"12.%", 0, kMismatch},
                         {"0.0%", 0, kMismatch},
                         {"12E%", 0, kMismatch},
                         {"&HFFFF%", -1},
                         {"&H10000%", 0, kMismatch},
                         {"&H10000&", 0, kOverflow},
                         {"&HFFFFFFFF&", 0, kOverflow},
                         {"&H10!", 16},
                     });
}

// An exponent without digits before it does not imply a leading one, and a mark with no number
// raises nothing.
TEST(NumberSyntax, NoDigitGivesZero) {
  expectAll("no digit", {{"", 0}, {".", 0}, {"+", 0}, {"E5", 0}, {".E5", 0}, {"-%", 0}, {"%", 0}});
}

}  // namespace
}  // namespace zk::textfile
