#include "errors/run_end.h"

#include <gtest/gtest.h>

#include <regex>

#include "errors/error_codes.h"
#include "support/memory_host.h"

namespace zk::errors {
namespace {

using test::Call;
using test::MemoryHost;

class RunEndTest : public ::testing::Test {
 protected:
  int run(const std::function<void(Place&)>& body) {
    return runToEnd(host, channels, "ZK1SCORE", body);
  }
  void writeTo(int number, const std::string& bytes) {
    textfile::FileChannel& channel = channels.findChannel(number);
    for (char c : bytes) channels.writeByte(channel, static_cast<std::uint8_t>(c));
  }

  MemoryHost host;
  textfile::ChannelTable channels{host};
};

TEST_F(RunEndTest, ANormalEndClosesEverythingAndReportsNothing) {
  EXPECT_EQ(run([&](Place&) {
              channels.openChannel("C:\\A.TXT", 2, textfile::Mode::output);
              writeTo(2, "abc");
            }),
            0);
  EXPECT_EQ(host.report, "");
  EXPECT_EQ(host.contents("C:\\A.TXT"), "abc");
  EXPECT_EQ(host.openHandles(), 0);
}

TEST_F(RunEndTest, AFailureIsReportedAndWhatWasWrittenStays) {
  EXPECT_EQ(run([&](Place& place) {
              place = {40, 0x123};
              channels.openChannel("C:\\A.TXT", 2, textfile::Mode::output);
              writeTo(2, "lines before");
              raiseRunError(err::inputPastEndOfFile);
            }),
            1);
  EXPECT_TRUE(std::regex_match(
      host.report, std::regex("\r\nInput past end of file in line 40 of module ZK1SCORE at address "
                              "[0-9A-F]{4}:0123\r\n")))
      << host.report;
  EXPECT_EQ(host.contents("C:\\A.TXT"), "lines before");
  EXPECT_EQ(host.openHandles(), 0);
}

// A bulletin whose last buffer the disk refuses at the close gets a report of its own, with the
// place of the first; the other channels are still closed, each once.
TEST_F(RunEndTest, AFailureWhileClosingGivesASecondReportWithTheSamePlace) {
  host.inject = [](const test::CallRecord& r) {
    return r.call == Call::write && r.path == "C:\\B.TXT" && r.bytes > 0
               ? host::Status{host::DosError::accessDenied}
               : host::kOk;
  };
  EXPECT_EQ(run([&](Place& place) {
              channels.openChannel("C:\\A.TXT", 2, textfile::Mode::output);
              channels.openChannel("C:\\B.TXT", 3, textfile::Mode::output);
              channels.openChannel("C:\\C.TXT", 4, textfile::Mode::output);
              writeTo(2, "a");
              writeTo(3, "b");
              writeTo(4, "c");
              place = {40, 0x77};
              raiseRunError(err::overflow);
            }),
            1);
  const std::regex twoReports(
      "\r\nOverflow in line 40 of module ZK1SCORE at address ([0-9A-F]{4}):0077\r\n"
      "\r\nPath/File access error in line 40 of module ZK1SCORE at address \\1:0077\r\n");
  EXPECT_TRUE(std::regex_match(host.report, twoReports)) << host.report;
  EXPECT_EQ(host.contents("C:\\A.TXT"), "a");
  EXPECT_EQ(host.contents("C:\\B.TXT"), "");
  EXPECT_EQ(host.contents("C:\\C.TXT"), "c");
  EXPECT_EQ(host.openHandles(), 0);
  EXPECT_EQ(host.count(Call::close), 3 + 3) << "three creates' handles, then each channel once";
}

}  // namespace
}  // namespace zk::errors
