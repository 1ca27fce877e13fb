/*
 * Prints through LineWriter into in-memory files and compares the exact bytes. The fixture opens
 * channel 2 for output; a statement selects a channel, prints strings or numbers and then ends,
 * either by endPrintStatement or by a string printed with its line end. Numbers go through a
 * picture, whose scan position carries over from one number to the next until setPicture starts it
 * again. Disk output waits in the channel's buffer, so most tests close all channels before they
 * look at the file. The last tests check the two string helpers charString and concat.
 */
#include "textfile/line_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "errors/error_codes.h"
#include "support/memory_host.h"
#include "support/run_error_matchers.h"

namespace zk::textfile {
namespace {

using test::Call;
using test::MemoryHost;
using test::raisedCode;

constexpr const char* kOut = "C:\\OUT.TXT";
constexpr const char* kOther = "C:\\OTHER.TXT";
constexpr int kChannel = 2;
constexpr int kOtherChannel = 3;

class LineWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { table.openChannel(kOut, kChannel, Mode::output); }

  // Tests use this to set or inspect the column, width and device, and do so before written(),
  // which closes the channel.
  FileChannel& channel() { return table.findChannel(kChannel); }
  // One number statement, as the layouts write it.
  void number(int ch, std::string_view picture, std::int64_t value) {
    writer.selectOutputChannel(ch);
    writer.setPicture(picture);
    writer.printPictured(value);
    writer.endPrintStatement();
  }
  // Without a line end the statement has to be ended explicitly; the line stays open and the next
  // statement continues it.
  void openString(std::string_view text) {
    writer.selectOutputChannel(kChannel);
    writer.printString(text, false);
    writer.endPrintStatement();
  }
  // Printing with the line end also ends the statement, so no endPrintStatement follows.
  void lineEndString(std::string_view text) {
    writer.selectOutputChannel(kChannel);
    writer.printString(text, true);
  }
  // Closes every channel and gives the bytes that reached a file.
  std::string written(const char* path = kOut) {
    // Short output is still in the channel's buffer at this point, and closing is what moves it to
    // the host. A test can therefore print nothing more after this call.
    table.closeAllChannels();
    return host.contents(path);
  }

  MemoryHost host;
  ChannelTable table{host};
  LineWriter writer{table};
};

// The two pictures of the bulletins, every value of the byte table.
struct PictureRow {
  std::int64_t value;
  std::string rankBytes;   // "####  "
  std::string scoreBytes;  // "#####  "
};

// The writer's fixture and the parameter interface are combined, so each row starts with a new
// host, table and writer.
class PictureTableTest : public LineWriterTest, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(PictureTableTest, WritesTheExactBytes) {
  const PictureRow& row = GetParam();
  // Each picture gets its own file, so the bytes of one cannot hide an error in the other.
  table.openChannel(kOther, kOtherChannel, Mode::output);
  number(kChannel, "####  ", row.value);
  number(kOtherChannel, "#####  ", row.value);
  table.closeAllChannels();
  EXPECT_EQ(host.contents(kOut), row.rankBytes);
  EXPECT_EQ(host.contents(kOther), row.scoreBytes);
}

// Numbers are set to the right in their # field and the two spaces are literal text. A minus sign
// takes a place of its own. A number too wide for the field is written whole behind a %: 10000
// gives %10000 in four places but fits in five, and so does -1000, while -10000 needs six and gets
// the % in both.
INSTANTIATE_TEST_SUITE_P(
    BulletinPictures, PictureTableTest,
    ::testing::Values(PictureRow{0, "   0  ", "    0  "}, PictureRow{1, "   1  ", "    1  "},
                      PictureRow{12, "  12  ", "   12  "}, PictureRow{123, " 123  ", "  123  "},
                      PictureRow{1000, "1000  ", " 1000  "}, PictureRow{9999, "9999  ", " 9999  "},
                      PictureRow{10000, "%10000  ", "10000  "},
                      PictureRow{32767, "%32767  ", "32767  "}, PictureRow{-1, "  -1  ", "   -1  "},
                      PictureRow{-999, "-999  ", " -999  "},
                      PictureRow{-1000, "%-1000  ", "-1000  "},
                      PictureRow{-9999, "%-9999  ", "-9999  "},
                      PictureRow{-10000, "%-10000  ", "%-10000  "},
                      PictureRow{-32768, "%-32768  ", "%-32768  "}));

// Several numbers through one picture, with no setPicture between them.
struct ScanCase {
  std::string picture;
  std::vector<std::int64_t> values;
  std::string bytes;
};

class PictureScanTest : public LineWriterTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(PictureScanTest, WritesLiteralTextAndFields) {
  const ScanCase& c = GetParam();
  writer.selectOutputChannel(kChannel);
  writer.setPicture(c.picture);
  // With no setPicture in between, each number continues where the scan stopped after the one
  // before.
  for (std::int64_t v : c.values) writer.printPictured(v);
  writer.endPrintStatement();
  EXPECT_EQ(written(), c.bytes);
}

// In "##x###y" the number 1 fills ## and takes the x along, and the scan waits at ###. The 2 fills
// that and reaches the end, and the 3 starts again at ##, which gives " 1x", "  2y" and " 3x". The
// text behind a field thus goes out with the number before it, not with the next one.
INSTANTIATE_TEST_SUITE_P(
    Scans, PictureScanTest,
    ::testing::Values(
        // Reaching the end of the picture, the next number starts over at its first byte.
        ScanCase{"##", {1, 2}, " 1 2"}, ScanCase{"R:##x", {5}, "R: 5x"},
        ScanCase{"R:##x", {-5}, "R:-5x"}, ScanCase{"R:##x", {123}, "R:%123x"},
        ScanCase{"R:##x", {5, 6}, "R: 5xR: 6x"},
        // A second field waits for the next number; the text before it goes out with the first.
        ScanCase{"##x###y", {1, 2, 3}, " 1x  2y 3x"}, ScanCase{"<#>", {10, -3}, "<%10><%-3>"},
        // The widest field, and a number far too long for its field.
        ScanCase{std::string(24, '#'), {-42}, std::string(21, ' ') + "-42"},
        ScanCase{"#.", {1234567}, "%1234567."}, ScanCase{"####  ", {32768}, "%32768  "}));

// Pictures that are refused: the literal bytes scanned before the refusal are written, then 5.
struct RefusedCase {
  std::string picture;
  std::vector<std::int64_t> acceptedValues;  // numbers printed before the refused one
  std::string bytes;
};

class RefusedPictureTest : public LineWriterTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPictureTest, RaisesIllegalFunctionCallAfterTheLiteralBytes) {
  const RefusedCase& c = GetParam();
  writer.selectOutputChannel(kChannel);
  writer.setPicture(c.picture);
  for (std::int64_t v : c.acceptedValues) writer.printPictured(v);
  // The refused number is always 7, and no expected text contains a 7, so a digit written by
  // mistake would show.
  EXPECT_EQ(raisedCode([&] { writer.printPictured(7); }), err::illegalFunctionCall);
  EXPECT_EQ(written(), c.bytes);
}

// A picture without any field is refused as well as one whose field has 25 places, one more than
// the widest. In "ab", 25 signs and "cd", only "ab" is written, as the scan gets no further than
// the field. After "#x" the wide field does no harm while 1 is printed, and the refusal comes with
// the next number.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedPictureTest,
    ::testing::Values(RefusedCase{"", {}, ""}, RefusedCase{"abc", {}, "abc"},
                      RefusedCase{"   ", {}, "   "}, RefusedCase{std::string(25, '#'), {}, ""},
                      RefusedCase{"ab" + std::string(25, '#') + "cd", {}, "ab"},
                      // Too wide a second field is refused when a number comes to fill it.
                      RefusedCase{"#x" + std::string(25, '#'), {1}, "1x"}));

TEST_F(LineWriterTest, SetPictureDropsAPendingField) {
  writer.selectOutputChannel(kChannel);
  writer.setPicture("#a##b");
  writer.printPictured(1);  // "1a", the field "##" waits
  // If the waiting field were kept, the 2 would fill "##" and the file would hold "1a 2b".
  writer.setPicture("#a##b");
  writer.printPictured(2);  // starts over: "2a"
  writer.endPrintStatement();
  EXPECT_EQ(written(), "1a2a");
}

// The literal x was written before the scan found no field, and it stays. For the string that
// follows only some error is required, not a particular code.
TEST_F(LineWriterTest, ARefusedNumberAbandonsItsStatement) {
  writer.selectOutputChannel(kChannel);
  writer.setPicture("x");
  EXPECT_EQ(raisedCode([&] { writer.printPictured(1); }), err::illegalFunctionCall);
  // The channel is no longer the statement's: nothing more of it reaches the file.
  EXPECT_NE(raisedCode([&] { writer.printString("late", true); }), 0);
  EXPECT_EQ(written(), "x");
}

TEST_F(LineWriterTest, EmptyStrings) {
  openString("");
  // No write call alone would not prove much, because disk output is buffered. The final text of a
  // single line end shows that the empty string left nothing in the buffer either.
  EXPECT_EQ(host.count(Call::write), 0);
  lineEndString("");
  EXPECT_EQ(written(), "\r\n");
}

TEST_F(LineWriterTest, StatementsWithoutLineEndBuildOneLine) {
  openString("ab");
  number(kChannel, "###", 5);
  openString("");
  lineEndString("cd");
  lineEndString("ef");
  EXPECT_EQ(written(), "ab  5cd\r\nef\r\n");
}

TEST_F(LineWriterTest, ALongLineIsNeverBroken) {
  const std::string text(300, 'n');
  lineEndString(text);
  EXPECT_EQ(written(), text + "\r\n");
}

// The column counts printable bytes only. The escape byte adds nothing and "[1;32m" adds 6; of
// "ab\t\n" only the two letters count, which gives 8, and the line feed does not reset it. The
// picture "####  " adds 6 more to make 14, and only the line end sets it back to 0.
TEST_F(LineWriterTest, EscapeAndControlBytesDoNotMoveTheColumn) {
  channel().setWidth(80);  // the column is kept where a width can break a line
  openString(concat(charString(27), "[1;32m"));
  EXPECT_EQ(channel().column, 6);
  openString("ab\t\n");
  EXPECT_EQ(channel().column, 8);
  number(kChannel, "####  ", 7);
  EXPECT_EQ(channel().column, 14);
  lineEndString("x");
  EXPECT_EQ(channel().column, 0);
}

TEST_F(LineWriterTest, TheColumnGrowsPastAnyWidthOnAFile) {
  // Width 255 means no limit: nothing is inserted, however long the line grows.
  for (int i = 0; i < 3; ++i) openString(std::string(100, 'a'));
  lineEndString("");
  EXPECT_EQ(written(), std::string(300, 'a') + "\r\n");
}

TEST_F(LineWriterTest, SelectRefusesChannelsThatCannotBePrintedTo) {
  host.files["C:\\IN.TXT"].bytes = "data";
  table.openChannel("C:\\IN.TXT", 1, Mode::input);
  struct Case {
    int number;
    ErrorCode code;
  };
  // Channel 1 is open but for input, and here that is a bad file mode. The other four numbers have
  // nothing open on them.
  for (const Case c : {Case{0, err::badFileNameOrNumber}, Case{256, err::badFileNameOrNumber},
                       Case{-1, err::badFileNameOrNumber}, Case{7, err::badFileNameOrNumber},
                       Case{1, err::badFileMode}}) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(raisedCode([&] { writer.selectOutputChannel(c.number); }), c.code);
  }
}

// A named device's width limits its lines; the channel here stands in for one.
struct WidthCase {
  std::uint8_t column;
  std::size_t length;
  bool newLineFirst;
};

class WidthTest : public LineWriterTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthTest, StartsANewLineOnlyForATextThatDoesNotFit) {
  const WidthCase& c = GetParam();
  channel().setWidth(80);
  channel().column = c.column;
  const std::string text(c.length, 't');
  openString(text);
  EXPECT_EQ(written(), (c.newLineFirst ? "\r\n" : "") + text);
}

// A new line comes first when the column is not 0 and column plus length exceeds 80: 70 + 10 fits,
// 70 + 11 does not. At column 0 even 300 bytes go out unbroken, since a new line would gain
// nothing. An empty text at column 90 still breaks the line, as 90 is past the width already. The
// length 256 would count as 0 if it were cut to one byte, and 5 + 0 would wrongly fit.
INSTANTIATE_TEST_SUITE_P(Width80, WidthTest,
                         ::testing::Values(WidthCase{70, 10, false},  // exactly up to the width
                                           WidthCase{70, 11, true}, WidthCase{1, 80, true},
                                           WidthCase{80, 0, false}, WidthCase{80, 1, true},
                                           WidthCase{90, 0, true},  // already past the width
                                           WidthCase{0, 100, false},
                                           WidthCase{0, 300, false},  // at a line start
                                           WidthCase{5, 256, true}));

TEST_F(LineWriterTest, TheWidthTestUsesTheDevicesLineEnd) {
  channel().setWidth(80);
  channel().device = -2;  // the screen ends its lines with CR alone
  // 75 + 6 is 81, one past the width, so one carriage return goes before the text and the
  // statement's own follows it.
  channel().column = 75;
  lineEndString("123456");
  EXPECT_EQ(written(), "\r123456\r");
}

TEST(LineEndBytes, FollowEachDevice) {
  struct Case {
    std::int8_t device;
    std::string bytes;
  };
  for (const Case& c :
       {Case{0, "\r\n"}, Case{-1, ""}, Case{-2, "\r"}, Case{-3, "\r\n"}, Case{-4, "\r"},
        Case{-5, "\r"}, Case{-6, "\r\n"}, Case{-7, "\r\n"}, Case{-8, "\r\n"}, Case{-9, ""}}) {
    // An int8_t would be streamed as a character, so it is widened to print as a number.
    SCOPED_TRACE(static_cast<int>(c.device));
    EXPECT_EQ(std::string(lineEndBytes(c.device)), c.bytes);
  }
}

// Ending a statement does not flush a disk channel: the six bytes stay in the buffer until
// written() closes it.
TEST_F(LineWriterTest, ADiskFileGetsNothingBeforeItsBufferFills) {
  lineEndString("abc");
  number(kChannel, "#", 1);
  EXPECT_EQ(host.count(Call::write), 0);
  EXPECT_EQ(written(), "abc\r\n1");
}

TEST_F(LineWriterTest, ACharacterDeviceGetsEveryStatementByItsEnd) {
  host.files["C:\\DEV"] = {"", true, false};
  table.openChannel("C:\\DEV", kOtherChannel, Mode::output);
  writer.selectOutputChannel(kOtherChannel);
  writer.printString("ab", false);
  EXPECT_EQ(host.contents("C:\\DEV"), "a") << "a one-byte buffer: b is still waiting";
  writer.endPrintStatement();
  EXPECT_EQ(host.contents("C:\\DEV"), "ab");
  number(kOtherChannel, "##", 5);
  EXPECT_EQ(host.contents("C:\\DEV"), "ab 5");
  // A string printed with its line end must reach the device without endPrintStatement, although
  // the buffer holds only one byte.
  writer.selectOutputChannel(kOtherChannel);
  writer.printString("z", true);
  EXPECT_EQ(host.contents("C:\\DEV"), "ab 5z\r\n");
}

TEST(CharString, HoldsTheOneByteOfItsCode) {
  for (int code : {0, 26, 27, 65, 255}) {
    SCOPED_TRACE(code);
    const std::string s = charString(code);
    ASSERT_EQ(s.size(), 1u);
    // Where char is signed, code 255 would compare as -1 without this cast.
    EXPECT_EQ(static_cast<unsigned char>(s[0]), code);
  }
  for (int code : {-1, 256, 32767, -32768}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(raisedCode([&] { charString(code); }), err::illegalFunctionCall);
  }
}

TEST(Concat, JoinsUpTo32767Bytes) {
  EXPECT_EQ(concat("ab", "cd"), "abcd");
  EXPECT_EQ(concat("", ""), "");
  // The explicit length keeps the NUL, so the bytes must be joined by length and not as C strings.
  EXPECT_EQ(concat(std::string("\0x", 2), "\x1b"), std::string("\0x\x1b", 3));
  struct Case {
    std::size_t left;
    std::size_t right;
    bool refused;
  };
  // The limit applies to the sum: 16384 + 16383 is exactly 32767 and passes, one byte more is
  // refused. The last case shows that an empty left side does not skip the test.
  for (const Case c : {Case{32767, 0, false}, Case{0, 32767, false}, Case{16384, 16383, false},
                       Case{32767, 1, true}, Case{16384, 16384, true}, Case{0, 32768, true}}) {
    SCOPED_TRACE(testing::Message() << c.left << " + " << c.right);
    const std::string left(c.left, 'l');
    const std::string right(c.right, 'r');
    if (c.refused) {
      EXPECT_EQ(raisedCode([&] { concat(left, right); }), err::illegalFunctionCall);
    } else {
      EXPECT_EQ(concat(left, right), left + right);
    }
  }
}

}  // namespace
}  // namespace zk::textfile
