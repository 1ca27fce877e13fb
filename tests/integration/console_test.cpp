// The real programs at a terminal: the console preparation, the report and the key prompt.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/pty_child.h"

namespace zk::test {
namespace {

const std::string kPreparation = "\x1b[0;1;37;40m\x1b[2J\x1b[H";
const std::string kPrompt = "\r\nHit any key to return to system";

// A game directory whose winners list is missing, so the run fails at line 40 after the console
// has been prepared.
void noWinnersList(const TempDir& dir) {
  dir.makeDir("GAME");
  dir.write("ZK1SCORE.DAT", "BBS\r\nGAME\r\nPLAIN.TXT\r\nANSI.ANS\r\n");
}

// The text stops before the address, whose value the tests do not fix, so callers compare only the
// start of the report.
std::string reportPrefix(const std::string& message, int line) {
  return "\r\n" + message + " in line " + std::to_string(line) + " of module ZK1SCORE at address ";
}

TEST(Console, AFailureAtATerminalWaitsForOneKey) {
  TempDir dir;
  noWinnersList(dir);
  PtyChild child(ZK1SCORE_PATH, dir.path());
  // Waiting for the prompt makes sure that the whole report is on the screen before it is
  // compared.
  ASSERT_TRUE(child.waitFor(kPrompt)) << child.screen();
  const std::string expectedStart = kPreparation + reportPrefix("File not found", 40);
  EXPECT_EQ(child.screen().substr(0, expectedStart.size()), expectedStart);
  EXPECT_TRUE(child.stillRunningAfter(500)) << "the prompt waits for a key";

  child.type("\x03");  // Ctrl-C is just a key here
  EXPECT_EQ(child.exitStatus(), 1);
  // The prompt and its line end must be the very last output, so an echoed key would show up
  // between them.
  const std::string tail = kPrompt + "\r\n";
  ASSERT_GE(child.screen().size(), tail.size());
  EXPECT_EQ(child.screen().substr(child.screen().size() - tail.size()), tail)
      << "the key is not echoed";
  EXPECT_TRUE(child.terminalIsCooked()) << "the terminal's settings are put back";
}

TEST(Console, KeysTypedBeforeThePromptAreDiscarded) {
  TempDir dir;
  noWinnersList(dir);
  PtyChild child(ZK1SCORE_PATH, dir.path());
  // If these keys were kept, the first would answer the prompt at once and the program would no
  // longer be running at the check below.
  child.type("abc");
  ASSERT_TRUE(child.waitFor(kPrompt)) << child.screen();
  EXPECT_TRUE(child.stillRunningAfter(500));
  child.type("k");
  EXPECT_EQ(child.exitStatus(), 1);
}

TEST(Console, AFailureInTheConfigurationShowsNoPreparation) {
  TempDir dir;
  PtyChild child(ZK1SCORE_PATH, dir.path());
  ASSERT_TRUE(child.waitFor(kPrompt)) << child.screen();
  const std::string expectedStart = reportPrefix("File not found", 0);
  EXPECT_EQ(child.screen().substr(0, expectedStart.size()), expectedStart);
  EXPECT_TRUE(child.stillRunningAfter(500));  // past the pause that discards typed-ahead keys
  child.type(" ");
  EXPECT_EQ(child.exitStatus(), 1);
}

TEST(Console, ANormalRunOnlyPreparesTheConsole) {
  TempDir dir;
  noWinnersList(dir);
  // Supplies the one file that noWinnersList() leaves out, so the same setup now runs through. The
  // exact comparison below rules out a report and a prompt.
  dir.write("GAME/WINNERS.ZKL", "10,ANN\r\n");
  PtyChild child(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(child.exitStatus(), 0);
  EXPECT_EQ(child.screen(), kPreparation);
}

TEST(Console, WithStandardOutputRedirectedTheReportGoesThereAndNoPromptIsShown) {
  TempDir dir;
  noWinnersList(dir);
  // Only standard output is redirected, to a file. The terminal still gets the preparation, while
  // the program ends with status 1 without waiting for a key.
  PtyChild child(ZK1SCORE_PATH, dir.path(), {true, false, dir / "out.txt"});
  EXPECT_EQ(child.exitStatus(), 1);
  EXPECT_EQ(child.screen(), kPreparation) << "the display is prepared all the same";
  EXPECT_EQ(dir.read("out.txt").substr(0, reportPrefix("File not found", 40).size()),
            reportPrefix("File not found", 40));
}

TEST(Console, WithOnlyStandardInputRedirectedTheReportReachesTheTerminalWithoutAPrompt) {
  TempDir dir;
  noWinnersList(dir);
  // Only standard input is redirected. No key could come from the terminal through it, so the
  // program must end by itself after the report.
  PtyChild child(ZK1SCORE_PATH, dir.path(), {false, true, ""});
  EXPECT_EQ(child.exitStatus(), 1);
  EXPECT_NE(child.screen().find(reportPrefix("File not found", 40)), std::string::npos)
      << child.screen();
  EXPECT_EQ(child.screen().find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace zk::test
