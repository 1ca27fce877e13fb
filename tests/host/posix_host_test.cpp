/*
 * Exercises the POSIX host's DOS-style services on real files, pipes, pseudo-terminals and
 * devices, and then the errno mapping functions by themselves. Fixture tests share one pattern: a
 * temporary directory, a host whose device paths are derived from that directory, and statuses
 * compared as text through describe(). Tests that alter process-wide state build a second host
 * inside a forked child, which sends its findings back as a string for the parent to check. Output
 * variables are often preset to wrong values such as 7 or 99, so a call that forgets to set them
 * is caught.
 */
#include "host/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/errno_map.h"
#include "support/child_process.h"
#include "support/test_devices.h"

namespace zk::host {
namespace {

// All three codes go into the text, so a failed comparison shows each of them and a child process
// can send a status through a pipe.
std::string describe(const Status& s) {
  return "error " + std::to_string(static_cast<int>(s.error)) + " extended " +
         std::to_string(static_cast<int>(s.extended)) + " fault " +
         std::to_string(static_cast<int>(s.fault));
}

// The fault stays none, so comparing with this value also demands that the call raised no critical
// fault.
constexpr Status dos(DosError error, ExtendedError extended = ExtendedError::none) {
  return Status{error, extended, Fault::none};
}

// The counterpart of dos(): both error codes stay none, so a service that reports an error
// together with the fault does not match.
constexpr Status critical(Fault fault) {
  return Status{DosError::none, ExtendedError::none, fault};
}

// The span borrows the characters; the string behind it must live until the call that takes the
// span returns.
std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Returns at end of file, which on a pipe comes only when every write end is closed. A caller that
// still holds a write end must close it first or this waits forever.
std::string readFd(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal that interrupts the read is no end of data, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;  // a pseudo-terminal ends with EIO
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// Code that changes what a process has (its limits, its user, its standard output, its signals)
// runs in a child. result: the string that the body returned.
struct ChildRun {
  // True for a normal exit with status 0; death by a signal leaves it false, which is how a test
  // notices that the child was killed.
  bool exited = false;
  std::string result;
  std::string output;  // what the parent drained from drainFd while the child ran
};

// Once the child is forked, the parent closes childStdout and drainFd here, so callers must not
// use or close them afterwards. With a drainFd the body's result must be short enough to fit in
// the pipe: the child still holds its standard output while it writes the result, and the parent
// reads the result only after that output has ended.
ChildRun inChild(const std::function<std::string()>& body, int childStdout = -1, int drainFd = -1) {
  int resultPipe[2];
  if (pipe(resultPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(resultPipe[0]);
    if (drainFd >= 0) close(drainFd);
    if (childStdout >= 0) dup2(childStdout, STDOUT_FILENO);
    // A failed expectation inside the child would be recorded only in the child's copy of the test
    // state, so body returns what it saw and the parent does the checking.
    const std::string result = body();
    const ssize_t ignored = ::write(resultPipe[1], result.data(), result.size());
    (void)ignored;
    // Leaves without unwinding or running exit handlers, so the objects copied from the parent,
    // the fixture's directory among them, are not destroyed a second time, and inherited stdio
    // buffers are not flushed twice.
    _exit(0);
  }
  // The parent's copies of the write ends have to go before any readFd(), or end of file would not
  // arrive when the child exits.
  close(resultPipe[1]);
  if (childStdout >= 0) close(childStdout);
  ChildRun run;
  // Draining comes before waitpid(): a child that writes more than the pipe holds is blocked until
  // someone reads, and waiting for it first would hang both processes.
  if (drainFd >= 0) {
    run.output = readFd(drainFd);
    close(drainFd);
  }
  run.result = readFd(resultPipe[0]);
  close(resultPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// A file that cannot be opened gives a text of its own, so that an absent file and an empty one
// compare differently.
std::string read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "<missing>";
  std::string bytes = readFd(fd);
  close(fd);
  return bytes;
}

class PosixHostTest : public ::testing::Test {
 protected:
  // Builds a new value on each call, so a test can change its copy, for example the terminal path,
  // and give it to a host of its own.
  DevicePaths testDevices() const { return test::devicesIn(dir.path()); }

  // A failed open is recorded but does not stop the test; the caller then goes on with whatever
  // handle the host left.
  Handle openOk(const std::string& path, Access access) {
    Handle handle = -1;
    const Status status = host.open(path, access, handle);
    EXPECT_EQ(describe(status), describe(kOk)) << path;
    return handle;
  }

  void writeOk(Handle handle, std::string_view bytes) {
    // Preset to 99 so that the comparison below proves the host stored the count.
    std::size_t count = 99;
    EXPECT_EQ(describe(host.write(handle, bytesOf(bytes), count)), describe(kOk));
    EXPECT_EQ(count, bytes.size());
  }

  // Reads in blocks until a successful read delivers 0 bytes, which is the end of the file. The
  // initial 1 only lets the loop start.
  std::string readAll(Handle handle) {
    std::string out;
    std::uint8_t buffer[512];
    for (std::size_t count = 1; count != 0;) {
      const Status status = host.read(handle, buffer, count);
      EXPECT_EQ(describe(status), describe(kOk));
      // A failed read leaves the loop here, since its count may never become 0.
      if (!status.ok()) break;
      out.append(reinterpret_cast<const char*>(buffer), count);
    }
    return out;
  }

  // Must stay declared before host: members are initialised in this order, and the host's
  // initialiser calls testDevices(), which needs the directory's path.
  test::TempDir dir;
  PosixHost host{testDevices()};
};

TEST_F(PosixHostTest, CreatedFileIsWrittenReadBackAndGetsTheModeLessTheUmask) {
  // With a mask of 027 the usual creation mode 0666 becomes 0640, the value expected below. A mask
  // that differs between group and others shows that the real umask was applied.
  const mode_t saved = umask(027);
  Handle handle = -1;
  const Status created = host.create(dir / "NEW.TXT", handle);
  // Restored before the first assertion, because ASSERT leaves the test and the mask belongs to
  // the whole process.
  umask(saved);
  ASSERT_EQ(describe(created), describe(kOk));
  // The close-on-exec flag keeps the descriptor from passing to a program that this process
  // starts. The opened file is held to the same rule further down.
  EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
  writeOk(handle, "hello\r\n");
  EXPECT_EQ(describe(host.close(handle)), describe(kOk));

  struct stat st;
  ASSERT_EQ(stat((dir / "NEW.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  handle = openOk(dir / "NEW.TXT", Access::readOnly);
  EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(readAll(handle), "hello\r\n");
  EXPECT_EQ(describe(host.close(handle)), describe(kOk));
}

TEST_F(PosixHostTest, OpeningNeverTruncatesAndTheCutEndsTheFileAtThePosition) {
  dir.write("OLD.TXT", "0123456789");
  Handle handle = openOk(dir / "OLD.TXT", Access::writeOnly);
  EXPECT_EQ(dir.read("OLD.TXT"), "0123456789");
  // Overwrites bytes 0 and 1 and leaves the position at 2, where the cut below takes effect.
  writeOk(handle, "ab");
  EXPECT_EQ(dir.read("OLD.TXT"), "ab23456789");
  std::size_t count = 99;
  // Writing no bytes is the cut: the file ends at the current position, so ab23456789 becomes ab,
  // and the count is 0.
  EXPECT_EQ(describe(host.write(handle, {}, count)), describe(kOk));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(dir.read("OLD.TXT"), "ab");
  // The cut does not move the position, so this byte lands at offset 2 and gives abc.
  writeOk(handle, "c");
  host.close(handle);
  EXPECT_EQ(dir.read("OLD.TXT"), "abc");

  // The first cut of an output file comes at position 0: the old contents go.
  handle = openOk(dir / "OLD.TXT", Access::writeOnly);
  EXPECT_EQ(describe(host.write(handle, {}, count)), describe(kOk));
  host.close(handle);
  EXPECT_EQ(dir.read("OLD.TXT"), "");
}

// A file at the size limit takes part of a block and then nothing, which the caller sees as a
// short write with no failure.
TEST_F(PosixHostTest, DiskFileThatCannotGrowReportsAShortWrite) {
  const ChildRun run = inChild([&] {
    // Passing the size limit raises SIGXFSZ, which kills the process by default. When it is
    // ignored, the write fails with EFBIG instead and the host can deal with it.
    signal(SIGXFSZ, SIG_IGN);
    // Of the first 512-byte block 100 bytes fit, and of the second none. The limit applies to
    // regular files, so the child can still send its result through the pipe.
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixHost child(testDevices());
    Handle handle = -1;
    child.create(dir / "BIG.TXT", handle);
    const std::string block(512, 'x');
    std::size_t first = 0;
    std::size_t second = 99;
    const Status a = child.write(handle, bytesOf(block), first);
    const Status b = child.write(handle, bytesOf(block), second);
    return describe(a) + "/" + std::to_string(first) + " " + describe(b) + "/" +
           std::to_string(second);
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.result, describe(kOk) + "/100 " + describe(kOk) + "/0");
  EXPECT_EQ(dir.read("BIG.TXT"), std::string(100, 'x'));
}

TEST_F(PosixHostTest, LocksAreSharedForReadingAndExclusiveForWriting) {
  struct Case {
    Access first;
    Access second;
    // True as soon as one of the two opens writes; only two readers may share the file.
    bool conflict;
  };
  const Case cases[] = {
      {Access::readOnly, Access::readOnly, false},
      {Access::readOnly, Access::writeOnly, true},
      {Access::writeOnly, Access::readOnly, true},
      {Access::writeOnly, Access::writeOnly, true},
  };
  dir.write("SHARED.TXT", "x");
  const Status sharing = dos(DosError::accessDenied, ExtendedError::sharingViolation);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.first)) + " then " +
                 std::to_string(static_cast<int>(c.second)));
    // Both opens belong to this one process, so the lock has to belong to the open itself: a lock
    // owned by the process would not conflict with its own second open.
    const Handle a = openOk(dir / "SHARED.TXT", c.first);
    const Handle b = openOk(dir / "SHARED.TXT", c.second);
    EXPECT_EQ(describe(host.lock(a, c.first)), describe(kOk));
    EXPECT_EQ(describe(host.lock(b, c.second)), describe(c.conflict ? sharing : kOk));
    // The lock goes with the open that took it.
    host.close(a);
    // In the conflict rows this is the first lock that b gets. In the reader row b already holds
    // it, so asking again for a lock already held must succeed as well.
    EXPECT_EQ(describe(host.lock(b, c.second)), describe(kOk));
    host.close(b);
  }
}

TEST_F(PosixHostTest, DevicesAndPipesTakeNoLock) {
  // Two writers that both lock would conflict on a disk file, as the previous test shows; on a
  // device the second one succeeds too.
  const Handle a = openOk("/dev/null", Access::writeOnly);
  const Handle b = openOk("/dev/null", Access::writeOnly);
  EXPECT_EQ(describe(host.lock(a, Access::writeOnly)), describe(kOk));
  EXPECT_EQ(describe(host.lock(b, Access::writeOnly)), describe(kOk));
  host.close(a);
  host.close(b);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(describe(host.lock(fds[1], Access::writeOnly)), describe(kOk));
  close(fds[0]);
  close(fds[1]);
}

TEST_F(PosixHostTest, OpenAndCreateFailuresTakeTheirDosClass) {
  dir.write("FILE.TXT", "x");
  dir.makeDir("SUB");
  // The two links point at each other, so resolving either one ends in ELOOP and not in a missing
  // file.
  std::filesystem::create_symlink(dir / "LOOP2", dir / "LOOP1");
  std::filesystem::create_symlink(dir / "LOOP1", dir / "LOOP2");
  enum class Op { read, write, create };
  struct Case {
    std::string name;
    Op op;
    Status expected;
  };
  // What is missing decides the class: an absent last name is fileNotFound, while an absent or
  // unusable directory before it is pathNotFound. A name of 300 characters is longer than the
  // usual limit of 255 and counts as a bad path. A directory opened or created as a file is
  // accessDenied.
  const Case cases[] = {
      {"MISSING.TXT", Op::read, dos(DosError::fileNotFound)},
      {"MISSING.TXT", Op::write, dos(DosError::fileNotFound)},
      {"NODIR\\X.TXT", Op::read, dos(DosError::pathNotFound)},
      {"NODIR\\X.TXT", Op::write, dos(DosError::pathNotFound)},
      {"NODIR\\X.TXT", Op::create, dos(DosError::pathNotFound)},
      {"FILE.TXT\\X", Op::read, dos(DosError::pathNotFound)},
      {"FILE.TXT\\X", Op::create, dos(DosError::pathNotFound)},
      {"LOOP1", Op::read, dos(DosError::pathNotFound)},
      {std::string(300, 'A'), Op::read, dos(DosError::pathNotFound)},
      {"SUB", Op::read, dos(DosError::accessDenied)},
      {"SUB", Op::write, dos(DosError::accessDenied)},
      {"SUB", Op::create, dos(DosError::accessDenied)},
      {"SUB\\", Op::read, dos(DosError::accessDenied)},
  };
  for (const Case& c : cases) {
    // Starts as a plausible handle, so the check for -1 proves that a failing call resets it.
    Handle handle = 7;
    const std::string path = dir / c.name;
    const Status status =
        c.op == Op::create
            ? host.create(path, handle)
            : host.open(path, c.op == Op::read ? Access::readOnly : Access::writeOnly, handle);
    EXPECT_EQ(describe(status), describe(c.expected)) << c.name << " op " << static_cast<int>(c.op);
    EXPECT_EQ(handle, -1) << c.name;
  }
  // The refused create must not have made the directory on its way to the file.
  EXPECT_FALSE(dir.exists("NODIR"));
  // A path on a drive other than C is refused as a bad path for opening and for creating alike.
  Handle handle = -1;
  EXPECT_EQ(describe(host.open("D:\\X.TXT", Access::readOnly, handle)),
            describe(dos(DosError::pathNotFound)));
  EXPECT_EQ(describe(host.create("D:\\X.TXT", handle)), describe(dos(DosError::pathNotFound)));
}

// Root may write anywhere, so the child gives up root first when it has it.
TEST_F(PosixHostTest, CreateInADirectoryWithoutWriteAccessIsAccessDenied) {
  dir.makeDir("RO");
  // The unprivileged child must be able to pass through the parent directory; otherwise the create
  // would be denied there and RO's own mode would go untested.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "RO").c_str(), 0555), 0);
  const ChildRun run = inChild([&] {
    // The group goes first, because after setuid() the process no longer has the right to change
    // it. If either call fails, the returned text matches no status and the test fails.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("no uid");
    PosixHost child(testDevices());
    Handle handle = -1;
    return describe(child.create(dir / "RO/NEW.TXT", handle));
  });
  // Put back before the assertions, which may leave the test early: entries of a directory without
  // write access could not be removed.
  chmod((dir / "RO").c_str(), 0755);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.result, describe(dos(DosError::accessDenied)));
  EXPECT_FALSE(dir.exists("RO/NEW.TXT"));
}

TEST_F(PosixHostTest, DosDeviceNamesOpenTheHostsDevicesAndAreNeverCreated) {
  dir.makeDir("GAME");
  // Gives the first printer one candidate that exists. Nothing is made for the second printer, so
  // LPT2 below finds no device.
  dir.write("usb-lp0", "");
  // The device is recognised in spite of the directory, the lower case and the extension, so no
  // file nul.txt is involved.
  Handle handle = openOk(dir / "GAME\\nul.txt", Access::writeOnly);
  DeviceInfo info;
  EXPECT_EQ(describe(host.deviceInfo(handle, info)), describe(kOk));
  EXPECT_TRUE(info.characterDevice);
  writeOk(handle, "gone");
  host.close(handle);
  handle = openOk(dir / "NUL", Access::readOnly);
  EXPECT_EQ(readAll(handle), "");
  host.close(handle);

  // PRN is the first printer, and the first printer is the first candidate that exists.
  handle = openOk(dir / "PRN", Access::writeOnly);
  writeOk(handle, "page");
  host.close(handle);
  EXPECT_EQ(dir.read("usb-lp0"), "page");

  // None of these devices has a file in the test directory. A name that is a device then raises a
  // critical fault and does not turn into an ordinary missing file, and create must not fall back
  // to making a file of that name.
  for (const char* name : {"COM1", "aux.dat", "CON", "LPT2", "com4"}) {
    Handle missing = 7;
    EXPECT_EQ(describe(host.open(dir / name, Access::writeOnly, missing)),
              describe(critical(Fault::unknownUnit)))
        << name;
    EXPECT_EQ(describe(host.create(dir / name, missing)), describe(critical(Fault::unknownUnit)))
        << name;
    EXPECT_EQ(missing, -1);
    EXPECT_FALSE(dir.exists(name)) << name;
  }
  // Opening a device for writing must not create its path either: a plain file left there would
  // pass for the device at the next open.
  EXPECT_FALSE(dir.exists("ttyS0"));
  EXPECT_FALSE(dir.exists("lp1"));
  EXPECT_FALSE(dir.exists("usb-lp1"));

  // A device name is in every directory that exists, and in no other.
  EXPECT_EQ(describe(host.open(dir / "MISSING\\NUL", Access::readOnly, handle)),
            describe(dos(DosError::pathNotFound)));
}

TEST_F(PosixHostTest, DeviceInformationTellsDevicesAndTerminalsFromFilesAndPipes) {
  dir.write("FILE.TXT", "");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const Handle file = openOk(dir / "FILE.TXT", Access::readOnly);
  const Handle null = openOk("/dev/null", Access::writeOnly);
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  // The other side can be opened only after grantpt() and unlockpt().
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  int terminal = -1;
  if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
    terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  struct Case {
    const char* what;
    int handle;
    bool characterDevice;
    bool console;
  };
  std::vector<Case> cases = {
      {"file", file, false, false},
      {"/dev/null", null, true, false},
      {"pipe", fds[1], false, false},
  };
  if (terminal >= 0) cases.push_back({"terminal", terminal, true, true});
  for (const Case& c : cases) {
    // All flags start true, so the host has to clear the ones that do not apply.
    DeviceInfo info{true, true, true};
    EXPECT_EQ(describe(host.deviceInfo(c.handle, info)), describe(kOk)) << c.what;
    EXPECT_EQ(info.characterDevice, c.characterDevice) << c.what;
    EXPECT_EQ(info.consoleInput, c.console) << c.what;
    EXPECT_EQ(info.consoleOutput, c.console) << c.what;
    // Raw mode must be accepted for each kind of handle, including those that are no terminal and
    // have no mode to change.
    EXPECT_EQ(describe(host.setRawMode(c.handle)), describe(kOk)) << c.what;
  }
  host.close(file);
  host.close(null);
  close(fds[0]);
  close(fds[1]);
  if (terminal >= 0) close(terminal);
  if (master >= 0) close(master);
  // Skips only after the file, device and pipe rows have been checked and the descriptors closed;
  // just the terminal row is lost.
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
}

TEST_F(PosixHostTest, FileIdentityIsTheSameForTwoNamesOfOneFileAndNoneForDevices) {
  dir.write("ONE.TXT", "1");
  dir.write("TWO.TXT", "2");
  // A hard link is a second name of the same file, and a symbolic link is followed when it is
  // opened, so both must give the identity of ONE.TXT. TWO.TXT is a separate file and must differ.
  std::filesystem::create_hard_link(dir / "ONE.TXT", dir / "HARD.TXT");
  std::filesystem::create_symlink(dir / "ONE.TXT", dir / "SOFT.TXT");
  FileIdentity one, hard, soft, two, device;
  const Handle a = openOk(dir / "ONE.TXT", Access::readOnly);
  const Handle b = openOk(dir / "HARD.TXT", Access::writeOnly);
  const Handle c = openOk(dir / "SOFT.TXT", Access::readOnly);
  const Handle d = openOk(dir / "TWO.TXT", Access::readOnly);
  const Handle e = openOk("/dev/null", Access::readOnly);
  EXPECT_TRUE(host.fileIdentity(a, one));
  EXPECT_TRUE(host.fileIdentity(b, hard));
  EXPECT_TRUE(host.fileIdentity(c, soft));
  EXPECT_TRUE(host.fileIdentity(d, two));
  // False means that there is no identity to compare; the pipe below gives the same answer.
  EXPECT_FALSE(host.fileIdentity(e, device));
  EXPECT_EQ(one, hard);
  EXPECT_EQ(one, soft);
  EXPECT_NE(one, two);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(host.fileIdentity(fds[1], device));
  for (Handle h : {a, b, c, d, e, fds[0], fds[1]}) close(h);
}

TEST_F(PosixHostTest, TheCutOnAPipeOrADeviceIsNothingAndSucceeds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const Handle null = openOk("/dev/null", Access::writeOnly);
  // Neither handle has a length that could be cut, so the empty write that truncates a disk file
  // must succeed here without effect.
  for (Handle h : {fds[1], null}) {
    std::size_t count = 99;
    EXPECT_EQ(describe(host.write(h, {}, count)), describe(kOk));
    EXPECT_EQ(count, 0u);
  }
  int waiting = -1;
  // FIONREAD gives the number of bytes waiting in the pipe. Reading instead would block, because
  // the write end is still open.
  ASSERT_EQ(ioctl(fds[0], FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0);
  writeOk(fds[1], "through");
  // readFd() returns only after this last write end is closed.
  close(fds[1]);
  EXPECT_EQ(readFd(fds[0]), "through");
  close(fds[0]);
  host.close(null);
}

TEST_F(PosixHostTest, RefusedWritesTakeTheirClass) {
  // A full character device is a printer out of paper.
  const Handle full = openOk("/dev/full", Access::writeOnly);
  std::size_t count = 99;
  EXPECT_EQ(describe(host.write(full, bytesOf("x"), count)), describe(critical(Fault::outOfPaper)));
  EXPECT_EQ(count, 0u);
  host.close(full);
  // A handle that is not open is refused outright.
  EXPECT_EQ(describe(host.write(-1, bytesOf("x"), count)), describe(dos(DosError::other)));
  EXPECT_FALSE(host.close(-1).ok());
}

// With the default disposition a write to a pipe without a reader would kill the process; the
// host turns it into a refused write.
TEST_F(PosixHostTest, AWriteToAPipeWithoutReaderIsRefusedAndDoesNotKill) {
  const ChildRun run = inChild([&] {
    // An ignored signal is inherited through fork(), so the default is set explicitly. It comes
    // before the host is built, so that it cannot undo anything the host does about the signal.
    signal(SIGPIPE, SIG_DFL);
    PosixHost child(testDevices());
    int fds[2];
    if (pipe(fds) != 0) return std::string("no pipe");
    close(fds[0]);
    // Makes standard output the same broken pipe, so that writeConsole() has to survive it as well
    // as write().
    dup2(fds[1], STDOUT_FILENO);
    std::size_t count = 99;
    const Status status = child.write(fds[1], bytesOf("lost"), count);
    child.writeConsole("also lost");
    return describe(status) + "/" + std::to_string(count);
  });
  ASSERT_TRUE(run.exited) << "killed by the write";
  EXPECT_EQ(run.result, describe(dos(DosError::accessDenied)) + "/0");
}

// Changes the working directory for one test and puts it back.
class WorkingDirectory {
 public:
  // saved_ is filled before the body changes the directory. A nested object therefore saves the
  // outer one's directory and returns to it.
  explicit WorkingDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// A directory under /tmp whose name is a DOS name in lower case.
class ScratchDir {
 public:
  ScratchDir() : path_("/tmp/zkXXXXXX") {
    // mkdtemp() replaces the X characters in the string's own buffer. An empty path marks failure:
    // the test asserts on it and the destructor then removes nothing.
    if (mkdtemp(path_.data()) == nullptr) path_.clear();
  }
  ~ScratchDir() {
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(PosixHostTest, DriveCIsTheOnlyDriveAndItsDirectoryIsTheWorkingDirectory) {
  EXPECT_EQ(host.currentDrive(), 'C');
  const ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string game = scratch.path() + "/My Game";
  std::filesystem::create_directories(game);
  std::ofstream(game + "/winners.zkl", std::ios::binary) << "12,BOB\r\n";

  // Declared after scratch and so destroyed before it: the process leaves the directory before the
  // directory is removed.
  WorkingDirectory in(game);
  std::string directory = "stale";
  EXPECT_TRUE(host.currentDirectory('C', directory));
  // The answer has no drive and no leading separator. substr(5) drops /tmp/ from the path, so for
  // /tmp/zkabcdef the text is tmp, zkabcdef and My Game joined by backslashes.
  EXPECT_EQ(directory, "tmp\\" + scratch.path().substr(5) + "\\My Game");
  {
    // The root directory is the empty string, which also has to replace the earlier answer.
    WorkingDirectory top("/");
    EXPECT_TRUE(host.currentDirectory('C', directory));
    EXPECT_EQ(directory, "");
  }
  EXPECT_FALSE(host.currentDirectory('D', directory));
  EXPECT_FALSE(host.currentDirectory('A', directory));

  // A name without a drive is found from the working directory, by its alias too.
  Handle handle = openOk("WINNERS.ZKL", Access::readOnly);
  EXPECT_EQ(readAll(handle), "12,BOB\r\n");
  host.close(handle);
  ASSERT_EQ(describe(host.create("NEW.TXT", handle)), describe(kOk));
  host.close(handle);
  EXPECT_TRUE(std::filesystem::exists(game + "/NEW.TXT"));
}

TEST_F(PosixHostTest, ConsolePreparationGoesToTheTerminalAndNowhereElse) {
  // Resets the attributes, selects bold white on black, clears the screen and moves the cursor to
  // the top left corner.
  const std::string expected = "\x1b[0;1;37;40m\x1b[2J\x1b[H";
  struct Case {
    const char* what;
    bool terminalExists;
    std::string onStdout;
    std::string onTerminal;
  };
  const Case cases[] = {
      {"output piped, a terminal to open", true, "", expected},
      {"output piped, no terminal", false, "", "<missing>"},
  };
  for (const Case& c : cases) {
    DevicePaths paths = testDevices();
    paths.terminal = dir / "tty";
    // Removes the file left by the preceding row. In the row without a terminal, the text
    // <missing> then also proves that the host did not create one.
    std::filesystem::remove(paths.terminal);
    if (c.terminalExists) dir.write("tty", "");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const ChildRun run = inChild(
        [&] {
          PosixHost child(paths);
          child.prepareConsole();
          return std::string();
        },
        out[1], out[0]);
    ASSERT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.output, c.onStdout) << c.what;
    EXPECT_EQ(read(paths.terminal), c.onTerminal) << c.what;
  }

  // Standard output that is a terminal is the display itself.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  }
  const int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  DevicePaths paths = testDevices();
  // The terminal path exists here too but must stay empty: when standard output is a terminal, the
  // sequence goes there and is not sent twice.
  paths.terminal = dir / "tty";
  dir.write("tty", "");
  // The child writes to the terminal side and the parent drains the master. The sequence contains
  // no line feed, so the terminal's output processing leaves it unchanged.
  const ChildRun run = inChild(
      [&] {
        PosixHost child(paths);
        child.prepareConsole();
        return std::string();
      },
      terminal, master);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(dir.read("tty"), "");
}

TEST_F(PosixHostTest, TheReportReachesStandardOutputWhole) {
  std::string report;
  // More than a pipe normally holds, so the child can finish only while the parent is reading, and
  // a write that is cut short or not continued shows as missing bytes.
  for (int i = 0; report.size() < 200000; ++i) report += "line " + std::to_string(i) + "\r\n";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const ChildRun run = inChild(
      [&] {
        PosixHost child(testDevices());
        child.writeConsole(report);
        child.writeConsole("");
        return std::string();
      },
      out[1], out[0]);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.output.size(), report.size());
  // Compares inside EXPECT_TRUE so that a mismatch does not print both long strings; the sizes are
  // compared separately above.
  EXPECT_TRUE(run.output == report);
}

TEST(ErrnoMapTest, EachErrnoTakesItsDosClassOrFault) {
  // Selects the mapping function for a row. The characterDevice column reaches only the handle and
  // write mappings.
  enum class Service { open, create, handle, device, write, lock };
  struct Case {
    int error;
    Service service;
    bool characterDevice;
    Status expected;
  };
  const Status denied = dos(DosError::accessDenied);
  // The same errno changes class with the service. ENOSPC is a failed directory entry on create,
  // out of paper on a device and a plain error on a file handle; EACCES is a refusal on open but a
  // sharing violation on lock.
  const Case cases[] = {
      {ENOTDIR, Service::open, false, dos(DosError::pathNotFound)},
      {ELOOP, Service::open, false, dos(DosError::pathNotFound)},
      {ENAMETOOLONG, Service::create, false, dos(DosError::pathNotFound)},
      {EACCES, Service::open, false, denied},
      {EPERM, Service::create, false, denied},
      {EISDIR, Service::open, false, denied},
      {ENOSPC, Service::create, false,
       dos(DosError::accessDenied, ExtendedError::cannotMakeDirectoryEntry)},
      {EDQUOT, Service::create, false,
       dos(DosError::accessDenied, ExtendedError::cannotMakeDirectoryEntry)},
      {ENOSPC, Service::open, false, dos(DosError::other)},
      {EMFILE, Service::open, false, dos(DosError::tooManyOpenFiles)},
      {ENFILE, Service::create, false, dos(DosError::tooManyOpenFiles)},
      {EROFS, Service::open, false, critical(Fault::writeProtected)},
      {EROFS, Service::handle, false, critical(Fault::writeProtected)},
      {ENOMEDIUM, Service::open, false, critical(Fault::notReady)},
      {EMEDIUMTYPE, Service::handle, false, critical(Fault::unknownMedia)},
      {ENXIO, Service::open, false, critical(Fault::unknownUnit)},
      {ENODEV, Service::device, true, critical(Fault::unknownUnit)},
      {ENOENT, Service::device, true, critical(Fault::unknownUnit)},
      {EIO, Service::handle, false, critical(Fault::other)},
      {EIO, Service::write, true, critical(Fault::other)},
      {ENOSPC, Service::handle, true, critical(Fault::outOfPaper)},
      {ENOSPC, Service::device, true, critical(Fault::outOfPaper)},
      {ENOSPC, Service::write, true, critical(Fault::outOfPaper)},
      {ETIMEDOUT, Service::write, true, critical(Fault::notReady)},
      {ETIMEDOUT, Service::write, false, dos(DosError::other)},
      {ENOSPC, Service::handle, false, dos(DosError::other)},
      {EPIPE, Service::write, false, denied},
      {EPIPE, Service::write, true, denied},
      {EBADF, Service::write, false, dos(DosError::other)},
      {EINVAL, Service::handle, false, dos(DosError::other)},
      {EAGAIN, Service::lock, false, dos(DosError::accessDenied, ExtendedError::sharingViolation)},
      {EACCES, Service::lock, false, dos(DosError::accessDenied, ExtendedError::sharingViolation)},
      {ENOLCK, Service::lock, false, kOk},
      {EBADF, Service::lock, false, dos(DosError::other)},
  };
  for (const Case& c : cases) {
    Status status;
    // Starts true, so each write row proves that writeStatus() clears it: none of these errors
    // counts as a short write.
    bool shortWrite = true;
    switch (c.service) {
      case Service::open:
        // The path matters for ENOENT, which the next test covers; no open or create row here uses
        // that error.
        status = fileOpenStatus(c.error, "/", false);
        break;
      case Service::create:
        status = fileOpenStatus(c.error, "/", true);
        break;
      case Service::handle:
        status = handleStatus(c.error, c.characterDevice);
        break;
      case Service::device:
        status = deviceOpenStatus(c.error);
        break;
      case Service::write:
        status = writeStatus(c.error, c.characterDevice, shortWrite);
        EXPECT_FALSE(shortWrite) << c.error;
        break;
      // ENOLCK is expected to give success, so a file system that has no locks to give does not
      // stop the program.
      case Service::lock:
        status = lockStatus(c.error);
        break;
    }
    EXPECT_EQ(describe(status), describe(c.expected))
        << "errno " << c.error << " service " << static_cast<int>(c.service);
  }
}

TEST(ErrnoMapTest, AFullDiskOnAWriteIsAShortWriteAndAMissingFileDependsOnItsDirectory) {
  // When the disk or the file cannot grow, the status is success and only the flag tells the
  // caller. A character device gets no such treatment, as EFBIG shows below.
  for (int error : {ENOSPC, EDQUOT, EFBIG}) {
    bool shortWrite = false;
    EXPECT_EQ(describe(writeStatus(error, false, shortWrite)), describe(kOk)) << error;
    EXPECT_TRUE(shortWrite) << error;
  }
  bool shortWrite = true;
  EXPECT_EQ(describe(writeStatus(EFBIG, true, shortWrite)), describe(dos(DosError::other)));
  EXPECT_FALSE(shortWrite);

  test::TempDir dir;
  dir.makeDir("GAME");
  dir.write("FILE", "");
  struct Case {
    std::string path;
    DosError expected;
  };
  // The directory part decides. GAME exists, so a missing X.TXT in it is fileNotFound, also with a
  // doubled or trailing slash. NODIR is absent and FILE is no directory, so both give
  // pathNotFound. A bare name belongs to the working directory and /X.TXT to the root, which both
  // exist.
  const Case cases[] = {
      {dir / "GAME/X.TXT", DosError::fileNotFound}, {dir / "GAME//X.TXT", DosError::fileNotFound},
      {dir / "GAME/X/", DosError::fileNotFound},    {dir / "NODIR/X.TXT", DosError::pathNotFound},
      {dir / "FILE/X.TXT", DosError::pathNotFound}, {"X.TXT", DosError::fileNotFound},
      {"/X.TXT", DosError::fileNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(fileOpenStatus(ENOENT, c.path, false)), describe(dos(c.expected))) << c.path;
    // The create flag must not change the class of a missing name.
    EXPECT_EQ(describe(fileOpenStatus(ENOENT, c.path, true)), describe(dos(c.expected))) << c.path;
  }
}

}  // namespace
}  // namespace zk::host
