/*
 * Checks the exact bytes of the two scoreboard bulletins, plain and ANSI, without touching a disk.
 * Each test sends headings or entries through a line writer into a channel table backed by an
 * in-memory host, closes the channels, and then compares what the host holds. The parameterised
 * tests cover the headings of both editions and the number widths, long names and control bytes of
 * single entries; a last test puts headings and entries together. Closing has to come before
 * reading, because the bytes are complete only then.
 */
#include "run/bulletin_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/memory_host.h"

namespace zk::run {
namespace {

using test::MemoryHost;

constexpr const char* kPlain = "C:\\PLAIN.TXT";
constexpr const char* kAnsi = "C:\\ANSI.TXT";

class BulletinLayoutTest : public ::testing::Test {
 protected:
  // Both channels are open before a test body runs, since one call to the layout functions puts
  // its lines in both bulletins.
  void SetUp() override {
    table.openChannel(kPlain, kPlainChannel, textfile::Mode::output);
    table.openChannel(kAnsi, kAnsiChannel, textfile::Mode::output);
  }
  // Closes both bulletins; afterwards plain() and ansi() hold their bytes.
  void finish() { table.closeAllChannels(); }
  std::string plain() { return host.contents(kPlain); }
  std::string ansi() { return host.contents(kAnsi); }

  // The order of these members matters: table takes host and writer takes table, and members are
  // built from top to bottom and destroyed in reverse.
  MemoryHost host;
  textfile::ChannelTable table{host};
  textfile::LineWriter writer{table};
};

std::string fromHex(const std::vector<int>& bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST_F(BulletinLayoutTest, TheWorkedExampleEntry) {
  writeEntry(writer, makeEntryColours(), 1, 120, "BOB");
  finish();
  const std::string plainLine = fromHex({0x20, 0x20, 0x20, 0x31, 0x20, 0x20, 0x20, 0x20, 0x31, 0x32,
                                         0x30, 0x20, 0x20, 0x42, 0x4F, 0x42, 0x0D, 0x0A});
  const std::string ansiLine =
      fromHex({0x1B, 0x5B, 0x31, 0x3B, 0x33, 0x32, 0x6D, 0x20, 0x20, 0x20, 0x31, 0x20, 0x20,
               0x1B, 0x5B, 0x31, 0x3B, 0x33, 0x34, 0x6D, 0x20, 0x20, 0x31, 0x32, 0x30, 0x20,
               0x20, 0x1B, 0x5B, 0x31, 0x3B, 0x33, 0x37, 0x6D, 0x42, 0x4F, 0x42, 0x0D, 0x0A});
  // The plain line is 6 bytes of rank, 7 of score, 3 of name and 2 of line end, 18 in all. The
  // ANSI line adds three colour sequences of 7 bytes: 18 + 21 = 39. These checks guard the typed
  // bytes, not the program.
  ASSERT_EQ(plainLine.size(), 18u);
  ASSERT_EQ(ansiLine.size(), 39u);
  EXPECT_EQ(plain(), plainLine);
  EXPECT_EQ(ansi(), ansiLine);
}

struct HeadingCase {
  Edition edition;
  std::string plain;
  std::string ansi;
};

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class HeadingsTest : public BulletinLayoutTest,
                     public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(HeadingsTest, HoldExactlyTheHeadingLines) {
  writeHeadings(writer, GetParam().edition);
  finish();
  EXPECT_EQ(plain(), GetParam().plain);
  EXPECT_EQ(ansi(), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    Editions, HeadingsTest,
    ::testing::Values(HeadingCase{Edition::one,
                                  "Zarvokland version 1.x scoreboard:\r\n"
                                  "==================================\r\n"
                                  "\r\n"
                                  "Rank  Score  Name\r\n"
                                  "----  -----  ---------------------\r\n",
                                  "\x1b[2J\r\n"
                                  "\x1b[1;37mZarvokland version 1.x scoreboard:\r\n"
                                  "\x1b[1;33m==================================\r\n"
                                  "\r\n"
                                  "\x1b[1;31mRank  \x1b[1;36mScore  \x1b[1;37mName\r\n"
                                  "\x1b[1;33m----  -----  ---------------------\r\n"},
                      HeadingCase{Edition::two,
                                  "Zarvokland version 2.x scoreboard:\r\n"
                                  "==================================\r\n"
                                  "\r\n"
                                  "Rank  Score  Name\r\n"
                                  "----  -----  ---------------------\r\n",
                                  "\x1b[2J\r\n"
                                  "\x1b[1;37mZarvokland version 2.x scoreboard:\r\n"
                                  "\x1b[1;33m==================================\r\n"
                                  "\r\n"
                                  "\x1b[1;31mRank  \x1b[1;36mScore  \x1b[1;37mName\r\n"
                                  "\x1b[1;33m----  -----  ---------------------\r\n"}));

struct EntryCase {
  std::int64_t rank;
  std::int16_t score;
  std::string name;
  std::string rankBytes;   // the rank through "####  "
  std::string scoreBytes;  // the score through "#####  "
};

class EntryTest : public BulletinLayoutTest, public ::testing::WithParamInterface<EntryCase> {};

// The two lines differ only in the three colour sequences, one before each field; the number
// fields and the name must be the same bytes in both.
TEST_P(EntryTest, WritesOneLineToEachBulletin) {
  const EntryCase& c = GetParam();
  writeEntry(writer, makeEntryColours(), c.rank, c.score, c.name);
  finish();
  EXPECT_EQ(plain(), c.rankBytes + c.scoreBytes + c.name + "\r\n");
  EXPECT_EQ(ansi(), "\x1b[1;32m" + c.rankBytes + "\x1b[1;34m" + c.scoreBytes + "\x1b[1;37m" +
                        c.name + "\r\n");
}

// A name of 301 bytes must come out on one line, neither cut nor wrapped.
const std::string kLongName = std::string(150, 'N') + std::string(151, 'm');

// A number too wide for its field is printed whole behind a percent sign: rank 9999 fills four
// columns, 10000 becomes %10000. The minus sign takes a column, so -9999 just fits in five and
// -10000 does not. Ranks 32768 and 100000 show that the rank does not wrap at 16 bits, while the
// scores reach both 16-bit limits.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryTest,
    ::testing::Values(EntryCase{1, 120, "BOB", "   1  ", "  120  "},
                      EntryCase{2, 0, "", "   2  ", "    0  "},
                      // A name's bytes go out unchanged, escapes and Ctrl-Z included.
                      EntryCase{3, 5, "\x1b[5mX\x1b\x1a\x7f", "   3  ", "    5  "},
                      EntryCase{4, 7, "  Iron Wolf  ", "   4  ", "    7  "},
                      EntryCase{5, 1, kLongName, "   5  ", "    1  "},
                      EntryCase{9999, 32767, "A", "9999  ", "32767  "},
                      EntryCase{10000, -32768, "B", "%10000  ", "%-32768  "},
                      EntryCase{32767, -1, "C", "%32767  ", "   -1  "},
                      EntryCase{32768, -10000, "D", "%32768  ", "%-10000  "},
                      EntryCase{100000, -9999, "E", "%100000  ", "-9999  "}));

TEST_F(BulletinLayoutTest, AWholeBulletinWithColoursBuiltOnce) {
  writeHeadings(writer, Edition::one);
  // One set of colours serves all three entries, so writing an entry must not use it up or change
  // it.
  const EntryColours colours = makeEntryColours();
  writeEntry(writer, colours, 1, 120, "BOB");
  writeEntry(writer, colours, 2, 99, "ALICE");
  writeEntry(writer, colours, 3, -5, "EVE");
  finish();
  EXPECT_EQ(plain(),
            "Zarvokland version 1.x scoreboard:\r\n"
            "==================================\r\n"
            "\r\n"
            "Rank  Score  Name\r\n"
            "----  -----  ---------------------\r\n"
            "   1    120  BOB\r\n"
            "   2     99  ALICE\r\n"
            "   3     -5  EVE\r\n");
  EXPECT_EQ(ansi(),
            "\x1b[2J\r\n"
            "\x1b[1;37mZarvokland version 1.x scoreboard:\r\n"
            "\x1b[1;33m==================================\r\n"
            "\r\n"
            "\x1b[1;31mRank  \x1b[1;36mScore  \x1b[1;37mName\r\n"
            "\x1b[1;33m----  -----  ---------------------\r\n"
            "\x1b[1;32m   1  \x1b[1;34m  120  \x1b[1;37mBOB\r\n"
            "\x1b[1;32m   2  \x1b[1;34m   99  \x1b[1;37mALICE\r\n"
            "\x1b[1;32m   3  \x1b[1;34m   -5  \x1b[1;37mEVE\r\n");
}

}  // namespace
}  // namespace zk::run
