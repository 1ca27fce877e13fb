// The real programs with bulletins and game directories that name devices, and with two names
// of one file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/child_process.h"
#include "support/pty_child.h"

namespace zk::test {
namespace {

const std::string kPlainStart = "Zarvokland version 1.x scoreboard:\r\n";
// The clear-screen sequence has a line of its own, so a CR LF stands between it and the coloured
// title.
const std::string kAnsiStart = "\x1b[2J\r\n\x1b[1;37mZarvokland version 1.x scoreboard:\r\n";

// Creates GAME with a single winner and a configuration whose last three fields are the arguments.
// GAME is made whatever the game argument says, so a test that passes another name fails because
// of that name, not because the directory is lacking.
void setUp(const TempDir& dir, const std::string& game, const std::string& plain,
           const std::string& ansi) {
  dir.makeDir("GAME");
  dir.write("GAME/WINNERS.ZKL", "10,ANN\r\n");
  dir.write("ZK1SCORE.DAT", "BBS\r\n" + game + "\r\n" + plain + "\r\n" + ansi + "\r\n");
}

TEST(Devices, ConsWritesTheBulletinToStandardOutput) {
  TempDir dir;
  setUp(dir, "GAME", "CONS:", "ANSI.ANS");
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output.substr(0, kPlainStart.size()), kPlainStart);
  // Rank 1 is set right in four columns and score 10 in five, each followed by two blanks, which
  // leaves five blanks between the two numbers.
  EXPECT_NE(result.output.find("   1     10  ANN\r\n"), std::string::npos);
  EXPECT_EQ(dir.read("ANSI.ANS").substr(0, kAnsiStart.size()), kAnsiStart);
}

TEST(Devices, NulDiscardsTheBulletinAndIsNeverCreated) {
  TempDir dir;
  // One name is in lower case and the other has a directory and an extension; both must still mean
  // the device.
  setUp(dir, "GAME", "nul", "GAME\\NUL.TXT");
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_FALSE(dir.exists("NUL"));
  EXPECT_FALSE(dir.exists("nul"));
  EXPECT_FALSE(dir.exists("GAME/NUL.TXT"));
}

TEST(Devices, TheKeyboardAsGameDirectoryFailsAfterBothHeadings) {
  TempDir dir;
  setUp(dir, "KYBD:", "PLAIN.TXT", "ANSI.ANS");
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  // regex_match must cover the whole output, so a second report or stray text would fail as well.
  EXPECT_TRUE(std::regex_match(result.output,
                               std::regex("\r\nIllegal function call in line 40 of module "
                                          "ZK1SCORE at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << result.output;
  // The title has 34 characters, hence 34 equals signs. Comparing the whole file shows that no
  // entry line follows the headings.
  EXPECT_EQ(dir.read("PLAIN.TXT"), kPlainStart + std::string(34, '=') +
                                       "\r\n\r\nRank  Score  Name\r\n" +
                                       "----  -----  ---------------------\r\n");
  EXPECT_EQ(dir.read("ANSI.ANS").substr(0, kAnsiStart.size()), kAnsiStart);
}

TEST(Devices, APrinterThatIsNotThereIsUnavailable) {
  // On a machine with either device node the open might succeed, so the test is skipped before
  // anything runs.
  for (const char* printer : {"/dev/lp0", "/dev/usb/lp0"}) {
    if (std::filesystem::exists(printer)) GTEST_SKIP() << "this machine has a printer";
  }
  TempDir dir;
  setUp(dir, "GAME", "PLAIN.TXT", "LPT1:");
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.output.find("\r\nDevice unavailable in line 40 "), std::string::npos)
      << result.output;
  EXPECT_EQ(dir.read("PLAIN.TXT"), "") << "the plain bulletin was opened, never written";
}

TEST(Devices, TheScreenShowsTheBulletinLineByLine) {
  TempDir dir;
  setUp(dir, "GAME", "SCRN:", "ANSI.ANS");
  PtyChild child(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(child.exitStatus(), 0);
  EXPECT_NE(child.screen().find("Rank  Score  Name\r\n----  -----  ---------------------\r\n"
                                "   1     10  ANN\r\n"),
            std::string::npos)
      << child.screen();
}

// Two names of one file must not both be written: the second open fails as if it named the
// first, and the plain bulletin is left empty.
TEST(Devices, ALinkToThePlainBulletinIsAlreadyOpen) {
  const struct {
    const char* what;
    const char* ansiName;
    bool hardLink;
  } cases[] = {
      {"symbolic link", "ALIAS.TXT", false},
      {"hard link", "ALIAS.TXT", true},
      {"the working directory written two ways", nullptr, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // With no alias, the ANSI field is the absolute path of the file that the plain field names
    // relatively, so no link is needed to make them meet.
    const std::string ansi = c.ansiName ? c.ansiName : dir.path() + "/PLAIN.TXT";
    setUp(dir, "GAME", "PLAIN.TXT", ansi);
    // The file must exist before link can give it a second name, and its old text shows later that
    // the first open emptied it.
    dir.write("PLAIN.TXT", "old contents\r\n");
    if (c.ansiName) {
      // A symbolic link's target is resolved from the link's own directory, so the bare name
      // reaches the neighbouring file.
      const int linked = c.hardLink ? link((dir / "PLAIN.TXT").c_str(), (dir / c.ansiName).c_str())
                                    : symlink("PLAIN.TXT", (dir / c.ansiName).c_str());
      ASSERT_EQ(linked, 0);
    }
    const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    EXPECT_NE(result.output.find("\r\nFile already open in line 40 "), std::string::npos)
        << c.what << ": " << result.output;
    EXPECT_EQ(dir.read("PLAIN.TXT"), "") << c.what;
  }
}

}  // namespace
}  // namespace zk::test
