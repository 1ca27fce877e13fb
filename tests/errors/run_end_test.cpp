/*
 * Runs short bodies through runToEnd on a host kept in memory and checks the status, the report,
 * the file contents and the handles left open. A body receives a Place, fills it in and may raise
 * an error; the report then shows that place. Closing the channels comes after the first report
 * and can fail in turn, which adds a second one. The key prompt, where it is due, stands last.
 */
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
  // The bodies open the channel before they call this. What is written may still be in a buffer,
  // so file contents are compared only after the run has ended.
  void writeTo(int number, const std::string& bytes) {
    textfile::FileChannel& channel = channels.findChannel(number);
    for (char c : bytes) channels.writeByte(channel, static_cast<std::uint8_t>(c));
  }

  // Must stay above channels, whose initialiser uses it: members are made in the order they are
  // declared and destroyed in reverse.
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
              // The place has to be set before the raise, because control does not come back to
              // the body afterwards.
              place = {40, 0x123};
              channels.openChannel("C:\\A.TXT", 2, textfile::Mode::output);
              writeTo(2, "lines before");
              raiseRunError(err::inputPastEndOfFile);
            }),
            1);
  // The number before the colon is matched only by its form, while the offset 0x123 must appear as
  // 0123. regex_match covers the whole report, so a second one would fail here.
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
  // Refuses only writes that carry bytes to B.TXT; a write of no bytes still passes, as do the
  // other two files.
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
  // The \\1 demands the same number before the colon in both reports, without fixing what it is.
  const std::regex twoReports(
      "\r\nOverflow in line 40 of module ZK1SCORE at address ([0-9A-F]{4}):0077\r\n"
      "\r\nPath/File access error in line 40 of module ZK1SCORE at address \\1:0077\r\n");
  EXPECT_TRUE(std::regex_match(host.report, twoReports)) << host.report;
  // B.TXT was opened between the other two, so one of them still has to be closed after the
  // failure, whichever direction the closing takes.
  EXPECT_EQ(host.contents("C:\\A.TXT"), "a");
  EXPECT_EQ(host.contents("C:\\B.TXT"), "");
  EXPECT_EQ(host.contents("C:\\C.TXT"), "c");
  EXPECT_EQ(host.openHandles(), 0);
  // A second attempt to close the refused channel would make this 7.
  EXPECT_EQ(host.count(Call::close), 3 + 3) << "three creates' handles, then each channel once";
}

// The prompt comes only after a failure with a place, and only when both standard input and
// standard output are the console; it follows every report.
TEST(KeyPrompt, ShowsOnlyUnderItsConditions) {
  // Starting from the first row, the others vary the failure or take away one console, so each
  // condition is seen to matter by itself.
  const struct {
    ErrorCode failure;  // 0: a normal end
    bool stdinConsole;
    bool stdoutConsole;
    bool prompt;
  } cases[] = {
      {err::fileNotFound, true, true, true},
      {err::stringSpaceCorrupt, true, true, true},
      {err::fileNotFound, false, true, false},
      {err::fileNotFound, true, false, false},
      {0, true, true, false},
      {err::requiresDos210, true, true, false},
      {err::farHeapCorrupt, true, true, false},
  };
  // The words in angle brackets appear in the host's report among the text, which lets one
  // comparison check their order as well.
  const std::string prompt = "\r\nHit any key to return to system<pause><discard><key>\r\n";
  for (const auto& c : cases) {
    MemoryHost host;
    host.stdinConsole = c.stdinConsole;
    host.stdoutConsole = c.stdoutConsole;
    textfile::ChannelTable channels(host);
    const int status = runToEnd(host, channels, "ZK1SCORE", [&](Place&) {
      if (c.failure != 0) raiseRunError(c.failure);
    });
    EXPECT_EQ(status, c.failure == 0 ? 0 : 1);
    EXPECT_EQ(host.startUps, 1);
    // The size is compared first because the subtraction is unsigned: with a shorter report it
    // would wrap round and substr would throw.
    const bool prompted = host.report.size() >= prompt.size() &&
                          host.report.substr(host.report.size() - prompt.size()) == prompt;
    EXPECT_EQ(prompted, c.prompt) << c.failure << " " << c.stdinConsole << c.stdoutConsole;
    // The check above looks only at the end of the report; equal first and last positions rule out
    // an earlier prompt.
    if (c.prompt) {
      EXPECT_EQ(host.report.find("Hit any key"), host.report.rfind("Hit any key")) << "once";
    }
  }
}

TEST_F(RunEndTest, ThePromptComesOnceAfterBothReports) {
  host.stdinConsole = host.stdoutConsole = true;
  // A write that takes no bytes, rather than one that returns an error, is what leads to "Disk
  // full" when the channel is closed.
  host.writeLimit = [](const test::CallRecord&) { return std::size_t{0}; };
  run([&](Place&) {
    channels.openChannel("C:\\A.TXT", 2, textfile::Mode::output);
    writeTo(2, "a");
    raiseRunError(err::overflow);
  });
  const std::regex order(
      "\r\nOverflow in [^\r]*\r\n\r\nDisk full in [^\r]*\r\n"
      "\r\nHit any key to return to system<pause><discard><key>\r\n");
  EXPECT_TRUE(std::regex_match(host.report, order)) << host.report;
}

}  // namespace
}  // namespace zk::errors
