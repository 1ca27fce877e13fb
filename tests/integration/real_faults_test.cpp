// The real program meeting real faults: a full disk, standard output gone, a bulletin that another
// process holds, two runs at once, and a winners list that is one endless field.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace zk::test {
namespace {

constexpr const char* kConfig = "BBS\r\nGAME\r\nPLAIN.TXT\r\nANSI.ANS\r\n";

std::string winnersList(int entries) {
  std::string list;
  for (int i = 0; i < entries; ++i) {
    list +=
        std::to_string(30000 - 97 * i) + ",\"Player " + std::to_string(i) + ", of the Dunes\"\r\n";
  }
  return list;
}

std::string oldBulletin(const char* tag) {
  std::string old;
  while (old.size() < 20000) old += std::string("LAST WEEK'S ") + tag + " BULLETIN; ";
  return old;
}

// A game directory with its configuration, list and last week's bulletins.
void makeGame(const TempDir& dir, const std::string& list) {
  dir.makeDir("GAME");
  dir.write("ZK1SCORE.DAT", kConfig);
  dir.write("GAME/WINNERS.ZKL", list);
  dir.write("PLAIN.TXT", oldBulletin("PLAIN"));
  dir.write("ANSI.ANS", oldBulletin("ANSI"));
}

struct Bulletins {
  std::string plain;
  std::string ansi;
};

// What a run with nothing in its way writes from the list.
Bulletins fullBulletins(const std::string& list) {
  TempDir dir;
  makeGame(dir, list);
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.signal, 0);
  return {dir.read("PLAIN.TXT"), dir.read("ANSI.ANS")};
}

// The messages of the reports in the output, each of which must be a whole report at line 40.
std::vector<std::string> reportedMessages(const std::string& output) {
  static const std::regex report(
      "\r\n([^\r\n]+) in line 40 of module ZK1SCORE at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  std::vector<std::string> messages;
  std::size_t covered = 0;
  for (std::sregex_iterator it(output.begin(), output.end(), report), end; it != end; ++it) {
    if (static_cast<std::size_t>(it->position()) != covered)
      return {"<not a report: " + output + ">"};
    messages.push_back((*it)[1]);
    covered += static_cast<std::size_t>(it->length());
  }
  if (covered != output.size()) messages.push_back("<not a report: " + output + ">");
  return messages;
}

bool isPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// The file size limit stands for a full disk: the write that crosses it takes only what fits, and
// the run ends with 61. The bulletin that met the full disk holds exactly the bytes that fit; the
// other holds the whole lines it had been given, or as much of them as fit when it was closed (a
// second 61). Nothing of last week's bulletins remains.
TEST(RealFaults, AFullDiskEndsWithDiskFullAndKeepsWhatFit) {
  const std::string list = winnersList(300);
  const Bulletins full = fullBulletins(list);
  ASSERT_GT(full.plain.size(), 8000u);
  ASSERT_GT(full.ansi.size(), 8000u);
  for (std::size_t limit : {100u, 512u, 1300u, 4096u, 7000u}) {
    SCOPED_TRACE("files limited to " + std::to_string(limit) + " bytes");
    TempDir dir;
    makeGame(dir, list);
    const ChildResult result =
        runChildWith(ZK1SCORE_PATH, dir.path(), {ChildOutput::captured, static_cast<long>(limit)});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    const std::vector<std::string> messages = reportedMessages(result.output);
    EXPECT_TRUE(messages == std::vector<std::string>{"Disk full"} ||
                messages == (std::vector<std::string>{"Disk full", "Disk full"}))
        << result.output;
    const Bulletins after{dir.read("PLAIN.TXT"), dir.read("ANSI.ANS")};
    for (const auto& [kept, whole] :
         {std::pair{after.plain, full.plain}, {after.ansi, full.ansi}}) {
      EXPECT_TRUE(isPrefix(kept, whole)) << kept.size() << " bytes";
      EXPECT_TRUE(kept.size() == limit || (kept.size() < limit && kept.ends_with("\r\n")))
          << kept.size() << " bytes";
    }
    EXPECT_TRUE(after.plain.size() == limit || after.ansi.size() == limit);
  }
}

// The report cannot be shown when standard output is closed or leads to a pipe that nobody reads;
// the run still ends as usual, and the bulletins are complete.
TEST(RealFaults, StandardOutputGoneStillLeavesCompleteBulletins) {
  const struct {
    const char* what;
    std::string list;
    int status;
  } lists[] = {
      {"a complete list", winnersList(40), 0},
      {"a list that ends inside an entry, so a report is due", winnersList(40) + "123\r\n", 1},
  };
  for (const auto& l : lists) {
    const Bulletins full = fullBulletins(l.list);
    for (ChildOutput output : {ChildOutput::closed, ChildOutput::brokenPipe}) {
      SCOPED_TRACE(std::string(l.what) +
                   (output == ChildOutput::closed ? ", output closed" : ", output a broken pipe"));
      TempDir dir;
      makeGame(dir, l.list);
      const ChildResult result = runChildWith(ZK1SCORE_PATH, dir.path(), {output, 0});
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.exitStatus, l.status);
      EXPECT_EQ(dir.read("PLAIN.TXT"), full.plain);
      EXPECT_EQ(dir.read("ANSI.ANS"), full.ansi);
    }
  }
}

// Another process writing a file holds a write lock on it, as a second run of this program does.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &region) == 0;
  }
  ~LockedFile() {
    if (fd_ >= 0) close(fd_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(RealFaults, AFileThatAnotherProcessHoldsIsPermissionDenied) {
  const std::string oldPlain = oldBulletin("PLAIN");
  const std::string oldAnsi = oldBulletin("ANSI");
  const struct {
    const char* locked;
    std::string plainAfter;  // the run fails at the open of the locked file
    std::string ansiAfter;
  } cases[] = {
      {"GAME/WINNERS.ZKL", oldPlain, oldAnsi},
      {"PLAIN.TXT", oldPlain, oldAnsi},
      {"ANSI.ANS", "", oldAnsi},  // the plain bulletin was opened, and is closed with nothing in it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locked);
    TempDir dir;
    makeGame(dir, winnersList(10));
    const LockedFile lock(dir / c.locked);
    ASSERT_TRUE(lock.locked());
    const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(reportedMessages(result.output), std::vector<std::string>{"Permission denied"});
    EXPECT_EQ(dir.read("PLAIN.TXT"), c.plainAfter);
    EXPECT_EQ(dir.read("ANSI.ANS"), c.ansiAfter);
  }
}

// Two runs on one configuration at the same moment: a run that finds a bulletin held by the other
// stops with 70, and must leave the bulletins as the other run writes them. A short list keeps the
// two runs close together, so that one often reaches its bulletins while the other closes them.
TEST(RealFaults, TwoRunsAtOnceNeverMixTheirBulletins) {
  const std::string list = winnersList(3);
  const Bulletins full = fullBulletins(list);
  TempDir dir;
  makeGame(dir, list);
  int completed = 0;
  int refused = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir.write("PLAIN.TXT", oldBulletin("PLAIN"));
    dir.write("ANSI.ANS", oldBulletin("ANSI"));
    const std::vector<ChildResult> results = runChildrenTogether(ZK1SCORE_PATH, dir.path(), 2);
    int done = 0;
    for (const ChildResult& r : results) {
      if (r.exitStatus == 0) {
        EXPECT_EQ(r.output, "");
        ++done;
      } else {
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(reportedMessages(r.output), std::vector<std::string>{"Permission denied"});
      }
    }
    EXPECT_GE(done, 1) << "one of the two always gets both bulletins";
    completed += done;
    refused += 2 - done;
    EXPECT_EQ(dir.read("PLAIN.TXT"), full.plain);
    EXPECT_EQ(dir.read("ANSI.ANS"), full.ansi);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("[ together ] %d runs completed, %d stopped with 70\n", completed, refused);
}

// A list that is one field of 100 MB with no line end: the field is refused once it reaches 32767
// bytes, long before the end, so the run neither reads on nor holds the field.
TEST(RealFaults, AnEndlessFieldIsRefusedAt32767Bytes) {
  TempDir dir;
  makeGame(dir, "");
  {
    const std::string chunk(1 << 20, 'W');
    const int fd = open((dir / "GAME/WINNERS.ZKL").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    close(fd);
  }
  const Bulletins headingsOnly = fullBulletins("");
  const ChildResult result = runChild(ZK1SCORE_PATH, dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(reportedMessages(result.output), std::vector<std::string>{"Illegal function call"});
  EXPECT_EQ(dir.read("PLAIN.TXT"), headingsOnly.plain);
  EXPECT_EQ(dir.read("ANSI.ANS"), headingsOnly.ansi);
}

}  // namespace
}  // namespace zk::test
