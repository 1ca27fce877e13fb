// Whole runs on an in-memory machine: what the run sequence itself decides.
#include "run/scoreboard_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"

namespace zk::run {
namespace {

// Runs the scoreboard program against an in-memory host and checks its exit status, its report and
// the two files it writes. The fixture supplies a configuration, and each run puts a list in place
// before starting. Tests then compare the output after the fixed headings. The host is fresh for
// each test but shared by the runs within one.
constexpr const char* kList = "C:\\GAME\\WINNERS.ZKL";
constexpr const char* kPlain = "C:\\PLAIN.TXT";
constexpr const char* kAnsi = "C:\\ANSI.ANS";
// 129 bytes in all, the exact size of the plain file when the list is empty.
constexpr int kPlainHeadingBytes = 36 + 36 + 2 + 19 + 36;

class ScoreboardRunTest : public ::testing::Test {
 protected:
  ScoreboardRunTest() {
    // The second field is the directory that holds the list; the third and fourth name the plain
    // and ANSI outputs.
    host.files["C:\\ZK1SCORE.DAT"].bytes = "x\r\nGAME\r\nPLAIN.TXT\r\nANSI.ANS\r\n";
  }
  int run(const std::string& list) {
    host.files[kList].bytes = list;
    return runScoreboard(Edition::one, host);
  }
  std::string plainEntries() { return host.contents(kPlain).substr(kPlainHeadingBytes); }

  test::MemoryHost host;
};

TEST_F(ScoreboardRunTest, AnEmptyListGivesTheHeadingsOnly) {
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(host.contents(kPlain).size(), kPlainHeadingBytes);
  EXPECT_EQ(host.consolePrepared, 1);
  EXPECT_EQ(host.report, "");
  EXPECT_EQ(host.openHandles(), 0);
}

// How the list ends decides whether the run ends cleanly; nothing of an incomplete entry is
// ever written.
TEST_F(ScoreboardRunTest, TheEndOfTheList) {
  const struct {
    const char* list;
    int status;
    const char* entries;
  } cases[] = {
      {"1,A\r\n2,B\r\n", 0, "   1      1  A\r\n   2      2  B\r\n"},
      {"1,A\r\n2,B", 0, "   1      1  A\r\n   2      2  B\r\n"},
      {"1,A\r\n\x1a", 0, "   1      1  A\r\n"},
      {"1,A\r\n\r\n", 1, "   1      1  A\r\n"},  // one more entry begun: 0, then no name
      {"1,A\r\n2\r\n", 1, "   1      1  A\r\n"},
      {"120\nBOB\n99\nALICE\n", 1, ""},  // LF alone ends no field
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.list), c.status) << c.list;
    EXPECT_EQ(plainEntries(), c.entries) << c.list;
    EXPECT_EQ(host.report.find("Input past end of file") != std::string::npos, c.status == 1)
        << c.list;
    // Without this, a message left by one failing case would satisfy the check in the next.
    host.report.clear();
  }
}

TEST_F(ScoreboardRunTest, RankKeepsCountingPast32767) {
  std::string list;
  for (int i = 0; i < 32768; ++i) list += "7,N\r\n";
  EXPECT_EQ(run(list), 0);
  const std::string& plain = host.contents(kPlain);
  // The rank column is four wide, so a five-digit rank is printed whole behind a % and pushes the
  // line two columns right.
  const std::string last = "%32768      7  N\r\n";
  // On a shorter file the subtraction below would wrap and substr would throw.
  ASSERT_GE(plain.size(), last.size());
  EXPECT_EQ(plain.substr(plain.size() - last.size()), last);
  const std::string& ansi = host.contents(kAnsi);
  const std::string lastAnsi = "\x1b[1;32m%32768  \x1b[1;34m    7  \x1b[1;37mN\r\n";
  EXPECT_EQ(ansi.substr(ansi.size() - lastAnsi.size()), lastAnsi);
}

TEST_F(ScoreboardRunTest, ExtraConfigurationFieldsAreNeverRead) {
  // Commas separate fields as line ends do, and the unclosed quote sits in the fifth field, just
  // past the last one needed.
  host.files["C:\\ZK1SCORE.DAT"].bytes = "x,GAME,PLAIN.TXT,ANSI.ANS,\"unclosed\r\nmore,\r\n";
  EXPECT_EQ(run("3,C\r\n"), 0);
  EXPECT_EQ(plainEntries(), "   1      3  C\r\n");
}

}  // namespace
}  // namespace zk::run
