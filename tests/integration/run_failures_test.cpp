// The real programs, run in a directory of their own: what each failing step leaves behind.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "support/child_process.h"

namespace zk::test {
namespace {

// These texts match nothing the program writes, so an untouched bulletin can be told from an
// emptied or rewritten one.
constexpr const char* kOldPlain = "old plain bulletin\r\n";
constexpr const char* kOldAnsi = "old ansi bulletin\r\n";

std::string config(const std::string& game, const std::string& plain, const std::string& ansi) {
  return "BBS\r\n" + game + "\r\n" + plain + "\r\n" + ansi + "\r\n";
}

// The report: CR LF, the message, the place with its address, CR LF.
::testing::AssertionResult isReport(const std::string& output, const std::string& message, int line,
                                    const std::string& module = "ZK1SCORE") {
  // The message goes into the pattern unescaped, so it must hold no character that is special in a
  // regular expression. The address may be any two groups of four upper-case hex digits.
  const std::regex form("\r\n" + message + " in line " + std::to_string(line) + " of module " +
                        module + " at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  if (std::regex_match(output, form)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "output was \"" << output << "\"";
}

struct FailureCase {
  const char* what;
  std::string config;  // ZK1SCORE.DAT; empty: no configuration file
  std::string winners;
  const char* message;
  // 0 for a failure while the configuration is read, 40 for one after that.
  int line;
  // What each bulletin holds afterwards; nullptr: as before the run.
  const char* plainAfter;
  const char* ansiAfter;
};

class RunFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, LeavesTheFilesAsTheFailingStepDecides) {
  const FailureCase& c = GetParam();
  TempDir dir;
  dir.makeDir("GAME");
  if (!c.config.empty()) dir.write("ZK1SCORE.DAT", c.config);
  dir.write("GAME/WINNERS.ZKL", c.winners);
  dir.write("PLAIN.TXT", kOldPlain);
  dir.write("ANSI.ANS", kOldAnsi);

  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());

  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(isReport(result.output, c.message, c.line));
  // An empty string is not nullptr: it demands that the file was emptied, while nullptr demands
  // the old text.
  EXPECT_EQ(dir.read("PLAIN.TXT"), c.plainAfter ? c.plainAfter : kOldPlain);
  EXPECT_EQ(dir.read("ANSI.ANS"), c.ansiAfter ? c.ansiAfter : kOldAnsi);
}

const std::string kGood = config("GAME", "PLAIN.TXT", "ANSI.ANS");

// Cases follow the order of a run: configuration, game directory, plain bulletin, ANSI bulletin.
// Only the last gets past the open of the plain bulletin, so only there is PLAIN.TXT expected
// empty; ANSI.ANS keeps its text because that configuration does not name it. The winners list
// given as the plain path is already open, which shows that the list is opened first.
INSTANTIATE_TEST_SUITE_P(
    Steps, RunFailureTest,
    ::testing::Values(
        FailureCase{"no configuration file", "", "", "File not found", 0, nullptr, nullptr},
        FailureCase{"three fields", "BBS\r\nGAME\r\nPLAIN.TXT\r\n", "", "Input past end of file", 0,
                    nullptr, nullptr},
        FailureCase{"lines ended by LF alone", "BBS\nGAME\nPLAIN.TXT\nANSI.ANS\n", "",
                    "Input past end of file", 0, nullptr, nullptr},
        FailureCase{"no game directory", config("NOWHERE", "PLAIN.TXT", "ANSI.ANS"), "",
                    "Path not found", 40, nullptr, nullptr},
        FailureCase{"empty plain path", config("GAME", "", "ANSI.ANS"), "",
                    "Bad file name or number", 40, nullptr, nullptr},
        FailureCase{"plain path in a missing directory",
                    config("GAME", "NOWHERE\\PLAIN.TXT", "ANSI.ANS"), "", "Path not found", 40,
                    nullptr, nullptr},
        FailureCase{"plain path is the winners list",
                    config("GAME", "GAME\\WINNERS.ZKL", "ANSI.ANS"), "", "File already open", 40,
                    nullptr, nullptr},
        FailureCase{"both bulletins one file", config("GAME", "PLAIN.TXT", "PLAIN.TXT"), "",
                    "File already open", 40, "", nullptr}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // googletest accepts only letters, digits and underscores in these names, so the blanks are
      // dropped: "three fields" becomes "threefields". Two cases must not shrink to the same name.
      std::string name;
      for (const char c : std::string_view(info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

// ANSI.ANS is left out beforehand, so its absence afterwards shows that the run stopped before it
// could create that bulletin.
TEST(RunFailure, AMissingWinnersListIsFileNotFound) {
  TempDir dir;
  dir.makeDir("GAME");
  dir.write("ZK1SCORE.DAT", kGood);
  dir.write("PLAIN.TXT", kOldPlain);
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(isReport(result.output, "File not found", 40));
  EXPECT_EQ(dir.read("PLAIN.TXT"), kOldPlain);
  EXPECT_FALSE(dir.exists("ANSI.ANS"));
}

// The second edition finds only the first one's configuration and must fail as if there were none;
// no game directory is needed, since the run ends before it would use one.
TEST(RunFailure, EachEditionReadsItsOwnConfigurationAndNamesItself) {
  TempDir dir;
  dir.write("ZK1SCORE.DAT", kGood);
  const ChildResult result = runChild(ZK2SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(isReport(result.output, "File not found", 0, "ZK2SCORE"));
}

// The address's second number belongs to the call that failed: the same for the same call in
// every run, different for different calls.
TEST(RunFailure, TheAddressNamesTheFailingCall) {
  // Runs the program in a fresh directory and returns the last four hex digits of its report. No
  // winners list is written, so even a good configuration fails, at the open of the list.
  const auto offsetOf = [](const std::string& configText) {
    TempDir dir;
    dir.makeDir("GAME");
    if (!configText.empty()) dir.write("ZK1SCORE.DAT", configText);
    const std::string output = runChild(ZK1SCORE_PATH, dir.path()).output;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(output, m, std::regex(":([0-9A-F]{4})\r\n$"))) << output;
    return m.size() > 1 ? m[1].str() : std::string();
  };
  const std::string noConfig = offsetOf("");
  const std::string fewFields = offsetOf("BBS\r\nGAME\r\n");
  // The message is the same as with no configuration, File not found, but it comes from another
  // call, so the two offsets must differ.
  const std::string noList = offsetOf(kGood);
  EXPECT_EQ(offsetOf(""), noConfig);
  EXPECT_EQ(offsetOf(kGood), noList);
  EXPECT_NE(noConfig, fewFields);
  EXPECT_NE(noConfig, noList);
  EXPECT_NE(fewFields, noList);
}

// A failure while an entry is read comes before any of that entry is written: both bulletins
// hold their headings and every complete entry, in both editions.
TEST(RunFailure, ABadEntryLeavesEveryEntryBeforeIt) {
  const struct {
    const char* program;
    const char* configName;
    const char* module;
  } editions[] = {{ZK1SCORE_PATH, "ZK1SCORE.DAT", "ZK1SCORE"},
                  {ZK2SCORE_PATH, "ZK2SCORE.DAT", "ZK2SCORE"}};
  for (const auto& e : editions) {
    TempDir dir;
    dir.makeDir("GAME");
    dir.write(e.configName, kGood);
    // 40000 is above 32767, the largest 16-bit score, so the third entry overflows. CID after it
    // is well formed and must still not appear.
    dir.write("GAME/WINNERS.ZKL", "10,ANN\r\n20,BEN\r\n40000,TOO MUCH\r\n30,CID\r\n");
    const ChildResult result = runChild(e.program, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(isReport(result.output, "Overflow", 40, e.module));
    const std::string plain = dir.read("PLAIN.TXT");
    const std::string ansi = dir.read("ANSI.ANS");
    EXPECT_NE(plain.find("Rank  Score  Name\r\n"), std::string::npos);
    const std::string lastPlain = "   2     20  BEN\r\n";
    // Comparing the tail, not just searching, proves that nothing of the third or fourth entry
    // follows BEN.
    EXPECT_EQ(plain.substr(plain.size() - lastPlain.size()), lastPlain);
    const std::string lastAnsi = "\x1b[1;32m   2  \x1b[1;34m   20  \x1b[1;37mBEN\r\n";
    EXPECT_EQ(ansi.substr(ansi.size() - lastAnsi.size()), lastAnsi);
  }
}

}  // namespace
}  // namespace zk::test
