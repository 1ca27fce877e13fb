/*
 * Checks which text belongs to an error number and how that text is built into a report. The
 * message tests look up single codes through errorMessage and messageText; the report tests hand
 * formatReport a code, a place, a module name and a number for the address. Whole strings are
 * compared, so the leading and closing line breaks count too.
 */
#include "errors/messages.h"

#include <gtest/gtest.h>

#include "errors/error_codes.h"
#include "errors/report.h"

namespace zk {
namespace {

TEST(Messages, NumberedErrorsHaveTheirTexts) {
  const struct {
    ErrorCode code;
    const char* text;
  } cases[] = {
      {2, "Syntax error"},
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {69, "Communication-buffer overflow"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorMessage(c.code), c.text) << c.code;
}

TEST(Messages, NumbersWithoutATextAreUnprintable) {
  // Several of these sit right beside a number that has a text, such as 12 before 13 or 65 after
  // 64, so a lookup that is off by one shows here.
  for (ErrorCode code : {0, 1, 8, 12, 60, 65, 77, 100, 254, 255, 0x1234, 0x9001}) {
    EXPECT_EQ(errorMessage(code), "Unprintable error") << code;
  }
}

TEST(Messages, FailuresWithoutANumberAndTheReportWordsShareTheTable) {
  EXPECT_EQ(errorMessage(err::stringSpaceCorrupt), "String space corrupt");
  EXPECT_EQ(errorMessage(err::requiresDos210), "Requires DOS 2.10 or later");
  EXPECT_EQ(errorMessage(err::dosMemoryArenaError), "DOS memory-arena error");
  EXPECT_EQ(errorMessage(err::farHeapCorrupt), "Far heap corrupt");
  EXPECT_EQ(messageText(msg::hitAnyKey), "Hit any key to return to system");
  EXPECT_EQ(messageText(0x1000 + 53), "File not found");
}

TEST(Report, ANumberedErrorShowsItsPlace) {
  // The last argument goes before the colon and the place's second value after it, each padded to
  // four hex digits: 0x45 becomes 0045.
  EXPECT_EQ(errors::formatReport(53, {0, 0x45}, "ZK1SCORE", 0x2F4A),
            "\r\nFile not found in line 0 of module ZK1SCORE at address 2F4A:0045\r\n");
  EXPECT_EQ(errors::formatReport(err::stringSpaceCorrupt, {40, 0xABC}, "ZK2SCORE", 0x00FF),
            "\r\nString space corrupt in line 40 of module ZK2SCORE at address 00FF:0ABC\r\n");
}

TEST(Report, ThreeFailuresShowOnlyTheirMessage) {
  for (ErrorCode code : {err::requiresDos210, err::dosMemoryArenaError, err::farHeapCorrupt}) {
    // The place is deliberately not zero, so a line or address that leaked into the text would be
    // seen.
    EXPECT_EQ(errors::formatReport(code, {40, 1}, "ZK1SCORE", 1),
              "\r\n" + std::string(errorMessage(code)) + "\r\n");
  }
}

}  // namespace
}  // namespace zk
