/*
 * Tests the channel table against an in-memory machine, checking both the bytes left in the files
 * and the calls that put them there. The fixture joins one machine to one table; a test seeds
 * host.files, drives the table by channel number and then looks at the contents or at host.calls.
 * Failures are staged through host.inject and host.writeLimit, in several tests only after the
 * open, so that the open itself succeeds. raisedCode turns a raised error into its number, with 0
 * for none.
 */
#include "textfile/channel_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/error_codes.h"
#include "support/memory_host.h"
#include "support/run_error_matchers.h"
#include "textfile/host_failures.h"

namespace zk::textfile {
namespace {

using host::DosError;
using host::ExtendedError;
using host::Fault;
using host::Status;
using test::Call;
using test::MemoryHost;
using test::raisedCode;

// The machine finds files by their exact string, so seeding, opening and checking have to use the
// same spelling.
constexpr const char* kOut = "C:\\OUT.TXT";
constexpr const char* kIn = "C:\\IN.TXT";

class ChannelTableTest : public ::testing::Test {
 protected:
  // Goes through writeByte for each character. An error ends the loop at the byte that raised it,
  // so the bytes after it are not offered.
  void write(int number, const std::string& bytes) {
    FileChannel& channel = table.findChannel(number);
    for (char c : bytes) table.writeByte(channel, static_cast<std::uint8_t>(c));
  }
  std::string readAll(int number) {
    FileChannel& channel = table.findChannel(number);
    std::string out;
    // The result is held in an int and compared before the cast, so that the end mark is not
    // turned into a character.
    for (int b; (b = table.readByte(channel)) != kEndOfData;) out += static_cast<char>(b);
    return out;
  }
  // Lists the writes in call order; a 0 among them is the cut.
  std::vector<std::size_t> writeSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& c : host.calls) {
      if (c.call == Call::write) sizes.push_back(c.bytes);
    }
    return sizes;
  }

  // The table works on this machine, so the machine is declared first and outlives it.
  MemoryHost host;
  ChannelTable table{host};
};

TEST_F(ChannelTableTest, OutputReachesTheFileInBlocksAndTheFirstFlushCuts) {
  // The old content is longer than the new, so without the cut some of the x bytes would remain
  // behind the 513 bytes written.
  host.files[kOut].bytes = std::string(1000, 'x');
  table.openChannel(kOut, 2, Mode::output);
  // Exactly one buffer: the write is due only when a further byte needs room.
  write(2, std::string(512, 'a'));
  EXPECT_TRUE(writeSizes().empty()) << "a full buffer stays in memory";
  EXPECT_EQ(host.contents(kOut), std::string(1000, 'x')) << "opening does not cut";

  write(2, "b");
  EXPECT_EQ(writeSizes(), (std::vector<std::size_t>{0, 512})) << "the cut, then the block";
  EXPECT_EQ(host.contents(kOut), std::string(512, 'a'));
  EXPECT_EQ(table.findChannel(2).position, 1) << "the 513th byte is stored after the write";

  table.closeAllChannels();
  EXPECT_EQ(writeSizes(), (std::vector<std::size_t>{0, 512, 1}));
  EXPECT_EQ(host.contents(kOut), std::string(512, 'a') + "b");
  EXPECT_EQ(host.openHandles(), 0);
}

// A text given whole goes to the file as its bytes one by one would: the same blocks, written
// when the byte after a full buffer comes, and the same bytes left in the buffer.
TEST(ChannelTableTexts, AreWrittenAsTheirBytesOneByOne) {
  struct Case {
    std::size_t before;  // bytes written one by one first
    std::size_t length;  // then a text of this many bytes
  };
  // The cases sit around the 512-byte limit: 500 and 12 just fill the buffer, 500 and 13 go one
  // over, and 512 and 1 start with it full. 500 and 600 make 1100 bytes, two blocks with 76 left;
  // 100 and 924 make 1024, one block written and a full buffer waiting. The empty text must change
  // nothing.
  for (const Case c : {Case{500, 12}, Case{500, 13}, Case{511, 1}, Case{512, 1}, Case{500, 600},
                       Case{0, 1300}, Case{0, 512}, Case{100, 924}, Case{100, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.before << " then " << c.length);
    std::string text;
    // The letters change from byte to byte, so a piece lost, doubled or moved at a block limit
    // shows in the contents.
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    const std::string before(c.before, '-');
    std::vector<std::size_t> sizes[2];
    std::uint16_t position[2];
    std::string contents[2];
    // Round 0 writes byte by byte and round 1 hands over the text whole, each on a machine of its
    // own; the results are stored under the round's number.
    for (int whole = 0; whole < 2; ++whole) {
      MemoryHost host;
      ChannelTable table(host);
      table.openChannel(kOut, 2, Mode::output);
      FileChannel& channel = table.findChannel(2);
      for (char b : before) table.writeByte(channel, static_cast<std::uint8_t>(b));
      if (whole) {
        table.writeBytes(channel, text);
      } else {
        for (char b : text) table.writeByte(channel, static_cast<std::uint8_t>(b));
      }
      // Position and write sizes are noted before the close, which would empty the buffer and add
      // a write of its own.
      position[whole] = channel.position;
      for (const auto& call : host.calls) {
        if (call.call == Call::write) sizes[whole].push_back(call.bytes);
      }
      table.closeAllChannels();
      contents[whole] = host.contents(kOut);
    }
    EXPECT_EQ(sizes[1], sizes[0]);
    EXPECT_EQ(position[1], position[0]);
    EXPECT_EQ(contents[1], before + text);
    // Both rounds are also held against the expected text, since two equal results could be wrong
    // in the same way.
    EXPECT_EQ(contents[0], before + text);
  }
}

TEST_F(ChannelTableTest, ClosingLeavesExactlyWhatWasWritten) {
  host.files[kOut].bytes = std::string(1000, 'x');
  table.openChannel(kOut, 2, Mode::output);
  write(2, "0123456789");
  // Ten bytes do not fill the buffer, so the close has to make the cut as well as write the block.
  table.closeChannels({2});
  EXPECT_EQ(host.contents(kOut), "0123456789") << "no Ctrl-Z, no line end appended";
  EXPECT_FALSE(table.isOpen(2));
}

TEST_F(ChannelTableTest, AnOutputClosedWithNothingWrittenIsEmpty) {
  host.files[kOut].bytes = "old content";
  table.openChannel(kOut, 3, Mode::output);
  // No byte was written that could have caused a flush, so the close itself must carry out the
  // pending cut.
  table.closeAllChannels();
  EXPECT_EQ(host.contents(kOut), "");
}

TEST_F(ChannelTableTest, ANewOutputFileIsCreatedThenReopened) {
  table.openChannel(kOut, 2, Mode::output);
  std::vector<Call> sequence;
  for (const auto& c : host.calls) sequence.push_back(c.call);
  // The first open finds no file, the create makes it and its handle is closed again. The channel
  // keeps the handle of the second open, which is then locked and asked for its device
  // information.
  const std::vector<Call> expected{Call::open, Call::create, Call::close,
                                   Call::open, Call::lock,   Call::deviceInfo};
  EXPECT_EQ(sequence, expected);
  EXPECT_EQ(host.openHandles(), 1);
}

TEST_F(ChannelTableTest, CtrlZEndsTheDataOfADiskFile) {
  // The literal is split because C and D are hexadecimal digits and would otherwise be read as
  // part of the \x1a escape.
  host.files[kIn].bytes =
      "AB\x1a"
      "CD";
  table.openChannel(kIn, 1, Mode::input);
  FileChannel& channel = table.findChannel(1);
  EXPECT_EQ(table.readByte(channel), 'A');
  EXPECT_EQ(table.isAtEnd(1), 0);
  EXPECT_EQ(table.readByte(channel), 'B');
  // The next byte is the Ctrl-Z, so the end is reported before a read meets it; after the A the
  // same question gave 0, and B could still be read.
  EXPECT_EQ(table.isAtEnd(1), -1);
  EXPECT_EQ(table.readByte(channel), kEndOfData) << "the end, once met, stays";
}

TEST_F(ChannelTableTest, InputIsReadInBlocks) {
  // 1300 bytes come as 512, 512 and 276. The short third block is not itself taken as the end; a
  // fourth read, which brings nothing, is.
  host.files[kIn].bytes = std::string(1300, 'q');
  table.openChannel(kIn, 1, Mode::input);
  EXPECT_EQ(readAll(1), std::string(1300, 'q'));
  std::vector<std::size_t> asked;
  for (const auto& c : host.calls) {
    if (c.call == Call::read) asked.push_back(c.bytes);
  }
  EXPECT_EQ(asked, (std::vector<std::size_t>{512, 512, 512, 512})) << "3 blocks, then the end";
  EXPECT_EQ(table.isAtEnd(1), -1);
}

TEST_F(ChannelTableTest, AnEmptyFileIsAtItsEndAtOnce) {
  host.files[kIn].bytes = "";
  table.openChannel(kIn, 1, Mode::input);
  // The question comes before any byte was read, so the table has to find the end without the
  // caller reading first.
  EXPECT_EQ(table.isAtEnd(1), -1);
}

TEST_F(ChannelTableTest, ACharacterDeviceHasAOneByteBufferAndDropsCtrlZ) {
  // The fields are the bytes, the character device flag and the console flag: a device that is not
  // a console.
  host.files["C:\\NUL"] = {"", true, false};
  table.openChannel("C:\\NUL", 2, Mode::output);
  FileChannel& channel = table.findChannel(2);
  EXPECT_EQ(channel.bufferSize, 1);
  // With no cut pending, the device is not sent a write of zero bytes.
  EXPECT_FALSE(channel.has(flag::cutPending));
  EXPECT_EQ(host.count(Call::setRawMode), 1);
  // The split keeps b, a hexadecimal digit, out of the escape. The a fills the one-byte buffer,
  // the Ctrl-Z is dropped, and the b pushes the a out and takes its place.
  write(2,
        "a\x1a"
        "b");
  EXPECT_EQ(host.contents("C:\\NUL"), "a") << "the last byte waits for the statement's end";
  table.flushOutput(channel);
  EXPECT_EQ(host.contents("C:\\NUL"), "ab");
}

// Only a channel with a line width keeps its column (a named device; here a file given one).
TEST_F(ChannelTableTest, TheColumnCountsPrintableBytesAndResetsAtCarriageReturn) {
  table.openChannel(kOut, 2, Mode::output);
  table.findChannel(2).setWidth(80);
  // Only the ESC of the colour sequence is left out: [1;32m counts 6 and ab counts 2, which makes
  // 8.
  write(2, "\x1b[1;32mab\n\t");
  EXPECT_EQ(table.findChannel(2).column, 8) << "ESC, LF and TAB do not count";
  write(2, "\r");
  EXPECT_EQ(table.findChannel(2).column, 0);
  // The width of 80 does not reset the column: starting again at 80 would leave 16 after 256
  // bytes, not 0.
  write(2, std::string(256, 'z'));
  EXPECT_EQ(table.findChannel(2).column, 0) << "wraps at 256";
}

// The checks of an open come in a fixed order; the first failing one decides the error.
TEST_F(ChannelTableTest, OpenChecksInTheirOrder) {
  host.files[kIn].bytes = "data";
  EXPECT_EQ(raisedCode([&] { table.openChannel("", 0, Mode::input); }), err::badFileNameOrNumber);
  EXPECT_TRUE(host.calls.empty()) << "the empty name is refused before anything is asked";
  EXPECT_EQ(raisedCode([&] { table.openChannel(kIn, 0, Mode::input); }), err::badFileNameOrNumber);
  EXPECT_EQ(raisedCode([&] { table.openChannel(kIn, 256, Mode::input); }),
            err::badFileNameOrNumber);
  // The numbers 0 and 256 lie outside the range and are refused without a call to the machine,
  // even though the file exists.
  EXPECT_TRUE(host.calls.empty());

  table.openChannel(kIn, 1, Mode::input);
  EXPECT_EQ(raisedCode([&] { table.openChannel(kIn, 1, Mode::input); }), err::fileAlreadyOpen)
      << "an open number, even for the same name";
  EXPECT_EQ(raisedCode([&] { table.openChannel(kIn, 2, Mode::input); }), 0)
      << "two inputs may share a file";
  EXPECT_EQ(raisedCode([&] { table.openChannel(kIn, 3, Mode::output); }), err::fileAlreadyOpen)
      << "no output to a file that is open";
  table.openChannel(kOut, 4, Mode::output);
  EXPECT_EQ(raisedCode([&] { table.openChannel(kOut, 5, Mode::output); }), err::fileAlreadyOpen);
  // A refused open must not leave its number occupied.
  EXPECT_FALSE(table.isOpen(3));
  EXPECT_FALSE(table.isOpen(5));
  table.closeAllChannels();
  // This covers the refused opens too: a handle that one of them had left behind would still be
  // counted after the close.
  EXPECT_EQ(host.openHandles(), 0);
}

TEST_F(ChannelTableTest, ChannelNumbersThatAreNotOpen) {
  EXPECT_EQ(raisedCode([&] { table.findChannel(0); }), err::badFileNameOrNumber);
  EXPECT_EQ(raisedCode([&] { table.findChannel(256); }), err::badFileNameOrNumber);
  EXPECT_EQ(raisedCode([&] { table.isAtEnd(7); }), err::badFileNameOrNumber);
  // Closing passes over numbers that are not open, where findChannel and isAtEnd raise an error
  // for them.
  EXPECT_EQ(raisedCode([&] { table.closeChannels({1, 2, 255}); }), 0);
  EXPECT_EQ(raisedCode([&] { table.closeAllChannels(); }), 0);
  table.openChannel(kOut, 2, Mode::output);
  // An open channel of the wrong kind gives the mode error, unlike number 7 above, which is not
  // open at all.
  EXPECT_EQ(raisedCode([&] { table.isAtEnd(2); }), err::badFileMode);
}

TEST_F(ChannelTableTest, AClosedNumberCanBeOpenedAgainInAnotherMode) {
  host.files[kIn].bytes = "x";
  table.openChannel(kIn, 1, Mode::input);
  // The close has to clear the number completely, as the second open uses another file and the
  // other mode.
  table.closeChannels({1});
  table.openChannel(kOut, 1, Mode::output);
  EXPECT_EQ(table.findChannel(1).mode, Mode::output);
}

// One way for an open to fail. With exists true the first open finds the file; with false an
// output goes on to the create and the second open, which failingOccurrence 2 can reach.
struct OpenFailureCase {
  const char* what;
  Mode mode;
  bool exists;
  Call failingCall;
  int failingOccurrence;  // 1: the first call of that kind
  Status status;
  ErrorCode expected;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, TheFailureTableDecidesTheError) {
  const OpenFailureCase& c = GetParam();
  MemoryHost host;
  if (c.exists) host.files[kOut].bytes = "old";
  int seen = 0;
  host.inject = [&](const test::CallRecord& r) {
    // The counter moves only for calls of the failing kind, because the comparison before it ends
    // the test for the others.
    if (r.call == c.failingCall && ++seen == c.failingOccurrence) return c.status;
    return host::kOk;
  };
  ChannelTable table(host);
  EXPECT_EQ(raisedCode([&] { table.openChannel(kOut, 1, c.mode); }), c.expected) << c.what;
  EXPECT_FALSE(table.isOpen(1));
  EXPECT_EQ(host.openHandles(), 0) << "a failed open leaves nothing open";
  if (c.exists) {
    // A failed open must not have cut or replaced the file.
    EXPECT_EQ(host.contents(kOut), "old");
  }
}

const Status kPathNotFound{DosError::pathNotFound};
const Status kFileNotFound{DosError::fileNotFound};
// This and the next three statuses share one DOS error, so the table can tell them apart only by
// the extended error.
const Status kSharing{DosError::accessDenied, ExtendedError::sharingViolation};
const Status kLock{DosError::accessDenied, ExtendedError::lockViolation};
const Status kNoEntry{DosError::accessDenied, ExtendedError::cannotMakeDirectoryEntry};
const Status kDenied{DosError::accessDenied};
const Status kTooMany{DosError::tooManyOpenFiles};
// A critical fault carries no DOS error; only the third field says what happened.
const Status kNotReady{DosError::none, ExtendedError::none, Fault::notReady};
const Status kProtected{DosError::none, ExtendedError::none, Fault::writeProtected};

// The number depends on the step as well as the status. A sharing violation gives 70 on either
// open but 75 on the create; a path not found gives 76 on the first open but 67 on the create and
// the reopen; too many open files gives 53 for input and 67 for output. A changed row therefore
// concerns one step, not the status everywhere.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"input, path", Mode::input, true, Call::open, 1, kPathNotFound, 76},
        OpenFailureCase{"input, file", Mode::input, false, Call::open, 1, kFileNotFound, 53},
        OpenFailureCase{"input, sharing", Mode::input, true, Call::open, 1, kSharing, 70},
        OpenFailureCase{"input, lock taken", Mode::input, true, Call::lock, 1, kSharing, 70},
        OpenFailureCase{"input, no entry", Mode::input, true, Call::open, 1, kNoEntry, 75},
        OpenFailureCase{"input, denied", Mode::input, true, Call::open, 1, kDenied, 75},
        OpenFailureCase{"input, other", Mode::input, true, Call::open, 1, kTooMany, 53},
        OpenFailureCase{"output, path", Mode::output, true, Call::open, 1, kPathNotFound, 76},
        OpenFailureCase{"output, sharing", Mode::output, true, Call::open, 1, kLock, 70},
        OpenFailureCase{"output, lock taken", Mode::output, true, Call::lock, 1, kSharing, 70},
        OpenFailureCase{"output, no entry", Mode::output, true, Call::open, 1, kNoEntry, 75},
        OpenFailureCase{"output, denied", Mode::output, true, Call::open, 1, kDenied, 75},
        OpenFailureCase{"output, other", Mode::output, true, Call::open, 1, kTooMany, 67},
        OpenFailureCase{"create, path", Mode::output, false, Call::create, 1, kPathNotFound, 67},
        OpenFailureCase{"create, file", Mode::output, false, Call::create, 1, kFileNotFound, 53},
        OpenFailureCase{"create, sharing", Mode::output, false, Call::create, 1, kSharing, 75},
        OpenFailureCase{"create, no entry", Mode::output, false, Call::create, 1, kNoEntry, 67},
        OpenFailureCase{"create, denied", Mode::output, false, Call::create, 1, kDenied, 75},
        OpenFailureCase{"create, other", Mode::output, false, Call::create, 1, kTooMany, 67},
        OpenFailureCase{"reopen, path", Mode::output, false, Call::open, 2, kPathNotFound, 67},
        OpenFailureCase{"reopen, file", Mode::output, false, Call::open, 2, kFileNotFound, 53},
        OpenFailureCase{"reopen, sharing", Mode::output, false, Call::open, 2, kSharing, 70},
        OpenFailureCase{"reopen, no entry", Mode::output, false, Call::open, 2, kNoEntry, 75},
        OpenFailureCase{"reopen, other", Mode::output, false, Call::open, 2, kTooMany, 67},
        OpenFailureCase{"disk not ready", Mode::input, true, Call::open, 1, kNotReady, 71},
        OpenFailureCase{"write-protected", Mode::output, false, Call::create, 1, kProtected, 70}));

TEST_F(ChannelTableTest, AShortWriteClosesTheChannelAndKeepsWhatTheDiskTook) {
  table.openChannel(kOut, 2, Mode::output);
  // The machine asks the limit only for writes that carry bytes, so the cut before the block still
  // succeeds.
  host.writeLimit = [](const test::CallRecord&) { return std::size_t{100}; };
  write(2, std::string(512, 'a'));
  // Of the 512 bytes 100 are taken. The machine reports ok with the smaller count, and the table
  // has to turn that into an error.
  EXPECT_EQ(raisedCode([&] { write(2, "b"); }), err::diskFull);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_EQ(host.openHandles(), 0);
  EXPECT_EQ(host.contents(kOut), std::string(100, 'a'));
}

TEST_F(ChannelTableTest, AShortWriteAtTheCloseReleasesTheChannelOnce) {
  table.openChannel(kOut, 2, Mode::output);
  write(2, "abcdef");
  host.writeLimit = [](const test::CallRecord&) { return std::size_t{2}; };
  // Six bytes wait in the buffer, so the short write happens inside the close, which must still
  // let the handle go.
  EXPECT_EQ(raisedCode([&] { table.closeAllChannels(); }), err::diskFull);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_EQ(host.count(Call::close), 2) << "the create's handle and this one, each once";
  EXPECT_EQ(host.contents(kOut), "ab");
}

TEST_F(ChannelTableTest, ARefusedBlockWriteDropsTheBlockAndKeepsTheChannelOpen) {
  table.openChannel(kOut, 2, Mode::output);
  write(2, std::string(512, 'a'));
  host.inject = [](const test::CallRecord& r) {
    // Only writes with bytes are refused; the cut, a write of none, goes through.
    return r.call == Call::write && r.bytes > 0 ? Status{DosError::accessDenied} : host::kOk;
  };
  EXPECT_EQ(raisedCode([&] { write(2, "b"); }), err::pathFileAccessError);
  ASSERT_TRUE(table.isOpen(2));
  // The b that caused the flush is not stored either: position 0 means an empty buffer, and the
  // file ends up with the later c alone.
  EXPECT_EQ(table.findChannel(2).position, 0) << "the refused block is gone";
  EXPECT_EQ(host.contents(kOut), "") << "the cut went through";
  host.inject = nullptr;
  write(2, "c");
  table.closeAllChannels();
  EXPECT_EQ(host.contents(kOut), "c");
}

TEST_F(ChannelTableTest, ARefusedCutKeepsTheBufferedBytes) {
  table.openChannel(kOut, 2, Mode::output);
  write(2, std::string(512, 'a'));
  host.inject = [](const test::CallRecord& r) {
    return r.call == Call::write && r.bytes == 0 ? kSharing : host::kOk;
  };
  EXPECT_EQ(raisedCode([&] { write(2, "b"); }), err::permissionDenied);
  // The cut comes before the block, so its failure leaves the 512 bytes unwritten in the buffer,
  // unlike a refused block, which is dropped.
  EXPECT_EQ(table.findChannel(2).position, 512);
  // The flag is cleared even though the cut was refused.
  EXPECT_FALSE(table.findChannel(2).has(flag::cutPending));
}

TEST_F(ChannelTableTest, AFailedCloseStillReleasesTheChannel) {
  host.files[kIn].bytes = "x";
  table.openChannel(kIn, 1, Mode::input);
  table.openChannel(kOut, 2, Mode::output);
  // Set after both opens, because opening a new output closes the handle of its create and would
  // already meet this failure.
  host.inject = [](const test::CallRecord& r) {
    return r.call == Call::close && r.path == kOut ? Status{DosError::other} : host::kOk;
  };
  // Channel 2 is closed first, being the higher number, and its error ends the call before channel
  // 1 is reached; the second call below closes that one.
  EXPECT_EQ(raisedCode([&] { table.closeAllChannels(); }), err::pathFileAccessError);
  EXPECT_FALSE(table.isOpen(2));
  EXPECT_TRUE(table.isOpen(1)) << "close-all goes on only when asked again";
  table.closeAllChannels();
  EXPECT_EQ(host.openHandles(), 0);
}

// Another run opening the same bulletins in order must not find the first free while this run
// still holds a later one.
TEST_F(ChannelTableTest, CloseAllLetsGoOfTheHighestNumberFirst) {
  // The opening order 3, 1, 2 differs from the expected 3, 2, 1, and so does its reverse, so
  // neither can pass for descending numbers.
  for (int n : {3, 1, 2}) table.openChannel("C:\\F" + std::to_string(n), n, Mode::output);
  // Each new output has already recorded a close for the handle of its create, which must not be
  // counted among the closes checked here.
  host.calls.clear();
  table.closeAllChannels();
  std::vector<std::string> order;
  for (const auto& c : host.calls) {
    if (c.call == Call::close) order.push_back(c.path);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"C:\\F3", "C:\\F2", "C:\\F1"}));
}

TEST_F(ChannelTableTest, AReadFailureNamesItsCause) {
  host.files[kIn].bytes = "x";
  table.openChannel(kIn, 1, Mode::input);
  host.inject = [](const test::CallRecord& r) { return r.call == Call::read ? kLock : host::kOk; };
  EXPECT_EQ(raisedCode([&] { table.isAtEnd(1); }), err::permissionDenied);
  host.inject = [](const test::CallRecord& r) {
    return r.call == Call::read ? Status{DosError::other} : host::kOk;
  };
  // The second question reaches the machine again and gets the new cause, so a failed read neither
  // closes the channel nor marks its end.
  EXPECT_EQ(raisedCode([&] { table.isAtEnd(1); }), err::pathFileAccessError);
}

}  // namespace
}  // namespace zk::textfile

namespace zk::textfile {
namespace {

// A fault that the machine signals takes its number from the kind of fault and whether it hit a
// disk or a character device; a sharing conflict is 70 whatever the fault.
TEST(CriticalFault, TakesItsNumberFromTheFaultAndTheDevice) {
  const struct {
    Fault fault;
    ErrorCode disk;
    ErrorCode device;
  } cases[] = {
      {Fault::writeProtected, 70, 70}, {Fault::unknownUnit, 68, 68}, {Fault::notReady, 71, 24},
      {Fault::unknownMedia, 72, 57},   {Fault::outOfPaper, 27, 27},  {Fault::writeFault, 25, 25},
      {Fault::other, 57, 57},
  };
  for (const auto& c : cases) {
    const Status plain{DosError::none, ExtendedError::none, c.fault};
    EXPECT_EQ(criticalFaultError(plain, true), c.disk);
    EXPECT_EQ(criticalFaultError(plain, false), c.device);
    // The sharing conflict is tried with each fault, to show that it comes first: out of paper,
    // otherwise 27, becomes 70.
    const Status shared{DosError::none, ExtendedError::sharingViolation, c.fault};
    EXPECT_EQ(criticalFaultError(shared, false), 70);
  }
}

TEST_F(ChannelTableTest, AFaultWhileWritingACharacterDeviceIsADeviceFault) {
  host.files["C:\\LPT1"] = {"", true, false};
  table.openChannel("C:\\LPT1", 2, Mode::output);
  host.inject = [](const test::CallRecord& r) {
    return r.call == Call::write ? Status{DosError::none, ExtendedError::none, Fault::notReady}
                                 : host::kOk;
  };
  // One byte just fills the device's buffer, so nothing is sent and no error is raised until the
  // flush.
  write(2, "a");
  EXPECT_EQ(raisedCode([&] { table.flushOutput(table.findChannel(2)); }), err::deviceTimeout);
}

}  // namespace
}  // namespace zk::textfile
