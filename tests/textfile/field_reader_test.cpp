/*
 * Feeds known bytes to FieldReader and checks both the values it gives and the exact place where
 * it stops. InputFile puts the bytes in an in-memory host, opens them on channel 1 and wraps each
 * field read in its begin and end calls; after the reads a test can drain the channel to see what
 * is left. Table rows cover the syntax of strings and integers, and separate tests cover long
 * fields, the size limit, running out of data and refused channels. Errors are caught as codes,
 * with 0 for none, and a variable whose read fails must keep its old value.
 */
#include "textfile/field_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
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

constexpr const char* kFile = "C:\\T.TXT";
// Bytes after a field's delimiter that no field read may touch.
const std::string kTail = "@";

// One input file open on channel 1, read one field per statement.
struct InputFile {
  // The bytes have to be in the host before openChannel runs. The members declared at the end of
  // the struct are already built when this body starts, so it can use both host and table.
  explicit InputFile(const std::string& bytes) {
    host.files[kFile].bytes = bytes;
    table.openChannel(kFile, 1, Mode::input);
  }

  // The three calls form one statement and must stay in this order. When the middle call raises an
  // error, endFieldInput is not reached.
  void read(std::string& value) {
    reader.beginFieldInput(1);
    reader.readStringField(value);
    reader.endFieldInput();
  }
  void read(std::int16_t& value) {
    reader.beginFieldInput(1);
    reader.readIntegerField(value);
    reader.endFieldInput();
  }
  std::string readString() {
    std::string value;
    read(value);
    return value;
  }
  std::int16_t readInteger() {
    std::int16_t value = 0;
    read(value);
    return value;
  }
  // The bytes that the next read would meet, up to the end of the data.
  std::string rest() {
    // Reads through the table, past the field reader, and consumes what it returns, so it belongs
    // after the last read of a test. Ctrl-Z counts as the end here: once WOLF is read from
    // "WOLF\x1aX", the result is empty although X follows.
    FileChannel& channel = table.findChannel(1);
    std::string bytes;
    // The byte stays an int until it has been compared with kEndOfData; narrowed to char first,
    // the marker could be mistaken for data.
    for (int b; (b = table.readByte(channel)) != kEndOfData;) bytes += static_cast<char>(b);
    return bytes;
  }

  // Members are built in the order of declaration, and table is made from host and reader from
  // table, so these three must not be reordered.
  MemoryHost host;
  ChannelTable table{host};
  FieldReader reader{table};
};

enum class Kind { string, integer };

// One expected value. Only the member that matches kind is compared; the other keeps its default.
struct Read {
  Kind kind;
  std::string text;
  std::int16_t number = 0;
};
Read S(std::string text) {
  return {Kind::string, std::move(text)};
}
Read I(std::int16_t number) {
  return {Kind::integer, {}, number};
}

// One input and the values expected from it, in reading order. The bytes are a std::string so that
// a row can hold NUL bytes, which then need an explicit length.
struct FieldRow {
  const char* name;
  std::string bytes;
  std::vector<Read> reads;
  std::string rest;  // where the next read starts: all that is left after the reads
};

// GoogleTest finds this overload through the namespace of FieldRow and shows the escaped bytes as
// the parameter's value.
void PrintTo(const FieldRow& row, std::ostream* os) {
  *os << ::testing::PrintToString(row.bytes);
}

// Both suites below instantiate this fixture, so each row runs through both test bodies: once from
// the first byte of the file and then at 24 offsets around the end of the buffer.
class FieldTableTest : public ::testing::TestWithParam<FieldRow> {};

// Spaces before a field are skipped, so a row may start after any number of them.
void expectRow(const FieldRow& row, std::size_t leadingSpaces) {
  SCOPED_TRACE(::testing::Message() << leadingSpaces << " spaces before the row");
  InputFile file(std::string(leadingSpaces, ' ') + row.bytes);
  for (std::size_t i = 0; i < row.reads.size(); ++i) {
    const Read& want = row.reads[i];
    if (want.kind == Kind::string) {
      EXPECT_EQ(file.readString(), want.text) << "read " << i;
    } else {
      EXPECT_EQ(file.readInteger(), want.number) << "read " << i;
    }
  }
  // The end test has to come before rest(), which drains the channel and would make every row look
  // finished. It answers -1 for true and 0 for false.
  EXPECT_EQ(file.table.isAtEnd(1), row.rest.empty() ? -1 : 0);
  EXPECT_EQ(file.rest(), row.rest);
}

TEST_P(FieldTableTest, ReadsTheValuesAndStopsAfterTheDelimiter) {
  expectRow(GetParam(), 0);
}

// A field that lies whole in the buffer is taken in one piece, one that the buffer's end cuts is
// gathered byte by byte: both give the same, wherever the cut falls.
TEST_P(FieldTableTest, GivesTheSameWhereverTheBufferEnds) {
  // The row starts beforeEnd bytes before the first buffer ends. With 512-byte buffers and
  // beforeEnd 2, 510 spaces precede "100,", so "10" closes one buffer and "0," opens the next. The
  // longest row has 19 bytes, so 24 offsets put the cut after each of its bytes; a row longer than
  // 24 needs a higher bound.
  for (std::size_t beforeEnd = 1; beforeEnd <= 24; ++beforeEnd) {
    expectRow(GetParam(), kDiskBufferSize - beforeEnd);
  }
}

// GoogleTest appends this to the test name, so each row's name must be unique within its suite and
// hold no spaces or punctuation.
std::string rowName(const ::testing::TestParamInfo<FieldRow>& info) {
  return info.param.name;
}

// The rows of the field syntax; a tail after the last delimiter shows that no read goes past it.
INSTANTIATE_TEST_SUITE_P(
    FieldSyntax, FieldTableTest,
    ::testing::Values(
        FieldRow{"IntegerLineThenStringLine",
                 "100\r\nIRON WOLF\r\n" + kTail,
                 {I(100), S("IRON WOLF")},
                 kTail},
        FieldRow{
            "IntegerCommaString", "100,IRON WOLF\r\n" + kTail, {I(100), S("IRON WOLF")}, kTail},
        FieldRow{
            "SpacesAroundBothFields", "  100  ,  WOLF  \r\n" + kTail, {I(100), S("WOLF")}, kTail},
        FieldRow{"IntegerWithSpacesBeforeLineEnd", " 100 \r\n" + kTail, {I(100)}, kTail},
        FieldRow{"SpaceSeparatesIntegers", "12 34\r\n" + kTail, {I(12), I(34)}, kTail},
        FieldRow{"CommaThenEmptyString", "100,\r\n" + kTail, {I(100), S("")}, kTail},
        FieldRow{"TwoStringsOnALine", "WOLF, IRON\r\n" + kTail, {S("WOLF"), S("IRON")}, kTail},
        FieldRow{
            "QuotedKeepsCommaAndSpace", "\"WOLF, IRON\"\r\n" + kTail, {S("WOLF, IRON")}, kTail},
        FieldRow{
            "TextAfterClosingQuoteIsNextField", "\"ABC\"DEF,X\r\n", {S("ABC"), S("DEF")}, "X\r\n"},
        FieldRow{"EmptyLineIsEmptyString", "\r\nWOLF\r\n", {S("")}, "WOLF\r\n"},
        FieldRow{"EmptyLineIsZero", "\r\n5\r\n", {I(0)}, "5\r\n"},
        FieldRow{"LineFeedAloneJoinsStringLines", "IRON\nWOLF\r\n" + kTail, {S("IRONWOLF")}, kTail},
        FieldRow{"CarriageReturnsAlone", "IRON\rWOLF\r", {S("IRON"), S("WOLF")}, ""},
        FieldRow{"CtrlZEndsTheData", "WOLF\x1aX", {S("WOLF")}, ""},
        FieldRow{"LineFeedInsideInteger", "12\n34\r\n" + kTail, {I(1234)}, kTail},
        FieldRow{"TabInsideInteger", "1\t2\r\n" + kTail, {I(12)}, kTail}),
    rowName);

// A quote opens a quoted field only as the first byte after skipped spaces. Behind a tab, "ABC"DEF
// loses its quotes and the rest of the line is consumed too, while in the suite above DEF remains
// as the next field. An integer field gives quotes no meaning, so "12" in quotes is text that
// starts with no digit and yields 0. The lengths 11 and 5 given to std::string keep the bytes
// behind the NUL, where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    MoreScanRules, FieldTableTest,
    ::testing::Values(
        FieldRow{"QuotedKeepsLineEndsAndDropsNul",
                 std::string("\"A\r\nB,\0C\"\r\n", 11) + kTail,
                 {S("A\r\nB,C")},
                 kTail},
        FieldRow{"QuotedKeepsItsSpaces", "\"  A  \"  ,B\r\n", {S("  A  "), S("B")}, ""},
        FieldRow{"QuotedEndsAtTheEndOfData", "\"AB", {S("AB")}, ""},
        FieldRow{"EmptyQuoted", "\"\"\r\n" + kTail, {S("")}, kTail},
        FieldRow{"QuoteInsideUnquotedIsStored", "A\"B\r\n", {S("A\"B")}, ""},
        FieldRow{"QuotedTextAfterTabTakesOnlyTheQuotes", "\t\"ABC\"DEF\r\n", {S("ABC")}, ""},
        FieldRow{"TrailingSpacesGoTrailingTabsStay", "AB\t  \r\n", {S("AB\t")}, ""},
        FieldRow{"NulDroppedInUnquoted", std::string("A\0B\r\n", 5), {S("AB")}, ""},
        FieldRow{"CarriageReturnAfterLineFeedIsDropped", "A\n\rB\r\n", {S("AB")}, ""},
        FieldRow{"IntegerKeepsLineFeedDropsItsCarriageReturn", "12\n\r34\r\n", {I(1234)}, ""},
        FieldRow{"LineEndWithoutLineFeed", "A\rB", {S("A")}, "B"},
        FieldRow{"IntegerThenSpacesThenOther", "12   X", {I(12)}, "X"},
        FieldRow{"IntegerSpacesThenComma", "12 ,34\r\n", {I(12), I(34)}, ""},
        FieldRow{"OnlyOneDelimiterIsConsumed", "A,,B\r\n", {S("A"), S("")}, "B\r\n"},
        FieldRow{"QuoteIsAnyByteInIntegers", "\"12\"\r\n", {I(0)}, ""},
        FieldRow{"SameBytesSplitByKind", "12 34\r\n12 34\r\n", {S("12 34"), I(12), I(34)}, ""},
        FieldRow{"WinnersListEndingInLineEnd", "120\r\nBOB\r\n", {I(120), S("BOB")}, ""}),
    rowName);

// When error is not 0, value is ignored, because the variable must then keep what it held before
// the read.
struct NumberRow {
  std::string text;
  std::int16_t value;
  ErrorCode error = 0;
};

void PrintTo(const NumberRow& row, std::ostream* os) {
  *os << ::testing::PrintToString(row.text);
}

class NumberTextTest : public ::testing::TestWithParam<NumberRow> {};

// Each text is the whole raw text of one integer field on its own line.
TEST_P(NumberTextTest, GivesItsValueOrError) {
  const NumberRow& row = GetParam();
  InputFile file(row.text + "\r\n" + kTail);
  // No row expects 4321, so finding it afterwards proves that nothing was stored.
  std::int16_t value = 4321;
  const ErrorCode error = raisedCode([&] { file.read(value); });
  EXPECT_EQ(error, row.error);
  if (row.error == 0) {
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(file.rest(), kTail);
  } else {
    EXPECT_EQ(value, 4321) << "an error leaves the variable as it was";
  }
}

constexpr ErrorCode kOverflow = err::overflow;
constexpr ErrorCode kMismatch = err::typeMismatch;

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested after
// rounding, so 32767.4 fits, 32767.5 becomes 32768 and overflows, and -32768.5 rounds to -32768
// and fits. Hexadecimal text fills 16 bits, which makes &HFFFF -1 and &H10000 an overflow; &
// without a letter is octal, so &17 is 15. Parsing stops at the first byte that cannot continue
// the number, as in 1.2.3, which is read as 1.2. A number that does not suit its % or & suffix is
// a type mismatch, even 40000%, which without the suffix would overflow.
INSTANTIATE_TEST_SUITE_P(
    NumberSyntax, NumberTextTest,
    ::testing::Values(NumberRow{"2.5", 2}, NumberRow{"3.5", 4}, NumberRow{"-2.5", -2},
                      NumberRow{"2.6", 3}, NumberRow{"1E3", 1000}, NumberRow{"1.5E1", 15},
                      NumberRow{"12D1", 120}, NumberRow{"12E", 12}, NumberRow{"1.2.3", 1},
                      NumberRow{"12ABC", 12}, NumberRow{"5-3", 5}, NumberRow{"ABC", 0},
                      NumberRow{"-", 0}, NumberRow{"--5", 0}, NumberRow{"&H10", 16},
                      NumberRow{"&HFFFF", -1}, NumberRow{"&O17", 15}, NumberRow{"&17", 15},
                      NumberRow{"32767", 32767}, NumberRow{"-32768", -32768},
                      NumberRow{"32767.4", 32767}, NumberRow{"-32768.5", -32768},
                      NumberRow{"32768", 0, kOverflow}, NumberRow{"32767.5", 0, kOverflow},
                      NumberRow{"99999", 0, kOverflow}, NumberRow{"&H10000", 0, kOverflow},
                      NumberRow{"1E10", 0, kOverflow}, NumberRow{"1E400", 0, kOverflow},
                      NumberRow{"12%", 12}, NumberRow{"12!", 12}, NumberRow{"12&", 12},
                      NumberRow{"40000%", 0, kMismatch}, NumberRow{"1.5%", 0, kMismatch},
                      NumberRow{"1.5&", 0, kMismatch}));

class FieldReaderTest : public ::testing::Test {};

TEST_F(FieldReaderTest, LongFieldsAreReturnedWhole) {
  // Lengths around the 255-byte work area and across several 512-byte buffers.
  for (std::size_t length : {254u, 255u, 256u, 510u, 511u, 512u, 513u, 1300u}) {
    std::string text;
    // The letters repeat only every 26 bytes, so a byte lost or doubled at a buffer boundary
    // shifts the rest and the comparison fails.
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    InputFile file("X," + text + "\r\n" + kTail);
    EXPECT_EQ(file.readString(), "X");
    EXPECT_EQ(file.readString(), text) << length;
    EXPECT_EQ(file.rest(), kTail) << length;
  }
}

// Unquoted names of every length a winners list has, each ended by a comma or a line end that
// may fall anywhere in the bytes the reader looks at together.
TEST_F(FieldReaderTest, NamesOfEveryShortLength) {
  for (std::size_t length = 1; length <= 48; ++length) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('A' + i % 26);
    // The second copy of the name starts at offset length + 4, so the same name is met at two
    // alignments, ended once by a comma and once by a line end.
    InputFile file(name + ",7\r\n" + name + "\r\n" + kTail);
    EXPECT_EQ(file.readString(), name) << length;
    EXPECT_EQ(file.readInteger(), 7) << length;
    EXPECT_EQ(file.readString(), name) << length;
    EXPECT_EQ(file.rest(), kTail) << length;
  }
}

TEST_F(FieldReaderTest, LongQuotedFieldKeepsEveryByte) {
  std::string text;
  // Every 50th step adds CR LF instead of a letter: 686 letters and 14 pairs make 714 bytes, more
  // than one 512-byte buffer. The last pair stands right before the closing quote, so line ends
  // inside quotes must neither end the field nor be dropped.
  for (int i = 0; i < 700; ++i) text += (i % 50 == 49) ? "\r\n" : std::string(1, 'a' + i % 26);
  InputFile file("\"" + text + "\"\r\n" + kTail);
  EXPECT_EQ(file.readString(), text);
  EXPECT_EQ(file.rest(), kTail);
}

TEST_F(FieldReaderTest, IntegerGatheredAcrossTheWorkAreaAndBuffers) {
  // Tabs are used because leading spaces would be skipped before gathering starts. Tabs belong to
  // the raw text and are ignored in the number, so 602 bytes are gathered to give 42.
  InputFile file(std::string(600, '\t') + "42\r\n" + kTail);
  EXPECT_EQ(file.readInteger(), 42);
  EXPECT_EQ(file.rest(), kTail);
}

TEST_F(FieldReaderTest, RawTextOf32767BytesIsRefused) {
  struct Case {
    const char* name;
    Kind kind;
    std::string bytes;
    ErrorCode error;
  };
  const std::string longest(32766, 'A');
  // The limit counts raw bytes, not the length of the result. A closing quote counts and the
  // opening one does not, so 32765 letters in quotes make 32766 and pass. Tabs in an integer count
  // as well: 32765 of them and the 7 are accepted, one more is refused.
  const Case cases[] = {
      {"string of 32766", Kind::string, longest + "\r\n", 0},
      {"string of 32767", Kind::string, longest + "A\r\n", err::illegalFunctionCall},
      {"quoted, 32766 with its quote", Kind::string, "\"" + longest.substr(1) + "\"", 0},
      {"quoted, 32767 with its quote", Kind::string, "\"" + longest + "\"",
       err::illegalFunctionCall},
      {"integer of 32766", Kind::integer, std::string(32765, '\t') + "7\r\n", 0},
      {"integer of 32767", Kind::integer, std::string(32766, '\t') + "7\r\n",
       err::illegalFunctionCall},
  };
  for (const Case& c : cases) {
    InputFile file(c.bytes);
    std::string text = "KEEP";
    std::int16_t number = 99;
    const ErrorCode error = raisedCode([&] {
      if (c.kind == Kind::string) {
        file.read(text);
      } else {
        file.read(number);
      }
    });
    EXPECT_EQ(error, c.error) << c.name;
    if (c.error != 0) {
      EXPECT_EQ(text, "KEEP") << c.name;
      EXPECT_EQ(number, 99) << c.name;
    } else if (c.kind == Kind::string) {
      // The quoted case returns one byte less, since its closing quote used up one of the 32766.
      EXPECT_EQ(text.size(), c.bytes[0] == '"' ? 32765u : 32766u) << c.name;
    } else {
      EXPECT_EQ(number, 7) << c.name;
    }
  }
}

TEST_F(FieldReaderTest, AHugeFieldIsRefusedBeforeItIsReadToTheEnd) {
  // Reading all 200000 bytes would take 391 blocks of 512, so the bound of 64 checked below fails
  // if the length is tested only at the end.
  InputFile file(std::string(200000, 'A'));
  std::string text = "KEEP";
  EXPECT_EQ(raisedCode([&] { file.read(text); }), err::illegalFunctionCall);
  EXPECT_EQ(text, "KEEP");
  // 32767 bytes lie in the first 64 blocks of 512.
  EXPECT_LE(file.host.count(Call::read), 64);
}

TEST_F(FieldReaderTest, EndOfDataBeforeTheFieldGives62) {
  struct Case {
    const char* name;
    std::string bytes;
    int fieldsBefore;  // string fields read successfully first
    Kind failing;
  };
  // Skipped spaces do not make a field, so a file of spaces fails like an empty one. WOLF without
  // a line end is still a complete field, and only the read after it fails. In "\x1aIRON" the
  // escape stops at I; a following digit or a letter from A to F would become part of it.
  const Case cases[] = {
      {"empty file, string", "", 0, Kind::string},
      {"empty file, integer", "", 0, Kind::integer},
      {"only spaces", "    ", 0, Kind::string},
      {"only spaces, integer", "    ", 0, Kind::integer},
      {"after the last line end", "WOLF\r\n", 1, Kind::string},
      {"after a field without line end", "WOLF", 1, Kind::integer},
      {"after Ctrl-Z", "WOLF\x1aIRON\r\n", 1, Kind::string},
      {"spaces after the last field", "WOLF\r\n   ", 1, Kind::string},
  };
  for (const Case& c : cases) {
    InputFile file(c.bytes);
    for (int i = 0; i < c.fieldsBefore; ++i) file.readString();
    std::string text = "KEEP";
    std::int16_t number = 99;
    const ErrorCode error = raisedCode([&] {
      if (c.failing == Kind::string) {
        file.read(text);
      } else {
        file.read(number);
      }
    });
    EXPECT_EQ(error, err::inputPastEndOfFile) << c.name;
    EXPECT_EQ(text, "KEEP") << c.name;
    EXPECT_EQ(number, 99) << c.name;
  }
}

// A winners list with an empty last line: one more entry, score 0, then no name.
TEST_F(FieldReaderTest, EmptyLastLineGivesAnEntryOfScoreZeroThen62) {
  InputFile file("120\r\nBOB\r\n\r\n");
  EXPECT_EQ(file.readInteger(), 120);
  EXPECT_EQ(file.readString(), "BOB");
  // The last "\r\n" is still unread, so the end test says no, and a loop that asks it before each
  // entry would go round once more. The integer read then takes that empty line as 0 and leaves
  // nothing for the name.
  EXPECT_EQ(file.table.isAtEnd(1), 0);
  EXPECT_EQ(file.readInteger(), 0);
  EXPECT_EQ(raisedCode([&] { file.readString(); }), err::inputPastEndOfFile);
}

TEST_F(FieldReaderTest, SelectingAChannelThatCannotBeReadFails) {
  InputFile file("12\r\n");
  file.host.files["C:\\OUT.TXT"];
  file.table.openChannel("C:\\OUT.TXT", 3, Mode::output);
  const struct {
    int number;
    ErrorCode error;
  } cases[] = {{0, err::badFileNameOrNumber},
               {256, err::badFileNameOrNumber},
               {-1, err::badFileNameOrNumber},
               {2, err::badFileNameOrNumber},
               {3, err::inputPastEndOfFile}};
  // Channel 2 was never opened and gets the same code as the impossible numbers. Channel 3 is
  // open, but for output, and that is reported as input past the end rather than as a wrong mode.
  for (const auto& c : cases) {
    EXPECT_EQ(raisedCode([&] { file.reader.beginFieldInput(c.number); }), c.error) << c.number;
  }
  EXPECT_EQ(file.readInteger(), 12) << "a refused selection reads nothing";
}

TEST_F(FieldReaderTest, NamedDeviceIsNotReadPastTheCarriageReturn) {
  InputFile file("IRON\r\nWOLF\r\n");
  // What a named device's channel looks like to the reader: a device code other than 0.
  file.table.findChannel(1).device = -1;
  // On a disk file the line feed after the carriage return is consumed with it. Here it stays
  // unread, so it is the first byte of what is left.
  EXPECT_EQ(file.readString(), "IRON");
  EXPECT_EQ(file.rest(), "\nWOLF\r\n");
}

}  // namespace
}  // namespace zk::textfile
