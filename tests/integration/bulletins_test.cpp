// Both real programs on a winners list of mixed entries: the bulletins, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"

namespace zk::test {
namespace {

// The inputs and the expected bulletins come from the source tree, so the test does not depend on
// the working directory.
std::string dataFile(const std::string& name) {
  return readFile(std::string(ZK_SOURCE_DIR) + "/tests/data/mixed/" + name);
}

TEST(Bulletins, BothEditionsWriteTheExpectedBytes) {
  const struct {
    const char* program;
    const char* configName;
    const char* expectedPlain;
    const char* expectedAnsi;
  } editions[] = {
      {ZK1SCORE_PATH, "ZK1SCORE.DAT", "EXPECTED1.TXT", "EXPECTED1.ANS"},
      {ZK2SCORE_PATH, "ZK2SCORE.DAT", "EXPECTED2.TXT", "EXPECTED2.ANS"},
  };
  for (const auto& e : editions) {
    TempDir dir;
    dir.makeDir("game");
    dir.write("game/WINNERS.ZKL", dataFile("WINNERS.ZKL"));
    // The four lines are the title, the game directory and the two bulletin names. The names are
    // in lower case, yet the results are read back in capitals.
    dir.write(e.configName, "\"My BBS, node 1\"\r\ngame\r\nplain.txt\r\nansi.ans\r\n");
    // If the program overwrote this file without cutting it, the leftover tail would break the
    // comparison.
    dir.write("PLAIN.TXT", std::string(5000, 'o'));  // an older, longer bulletin

    const ChildResult result = runChild(e.program, dir.path());

    EXPECT_EQ(result.exitStatus, 0) << e.program;
    EXPECT_EQ(result.output, "") << "a normal run prints nothing";
    EXPECT_EQ(dir.read("PLAIN.TXT"), dataFile(e.expectedPlain)) << e.program;
    EXPECT_EQ(dir.read("ANSI.ANS"), dataFile(e.expectedAnsi)) << e.program;
  }
}

}  // namespace
}  // namespace zk::test
