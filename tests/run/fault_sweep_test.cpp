// Whole runs in which one call of the machine fails: every call of every kind, in turn, meets
// every fault that it can meet. Each run must end with the report that the failure tables give
// for that call and fault, close every handle it opened exactly once, and leave in each bulletin
// exactly the bytes that were written before the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "run/scoreboard_run.h"
#include "support/fault_host.h"
#include "support/memory_host.h"

namespace zk::run {
namespace {

using test::FaultHost;
using test::HostCall;
using test::HostEvent;
using test::Injection;
using test::kHostCalls;
using test::kInjections;
using test::MemoryHost;

constexpr const char* kConfigPath = "C:\\BBS\\ZK1SCORE.DAT";
constexpr const char* kListPath = "C:\\BBS\\GAME\\WINNERS.ZKL";
constexpr const char* kPlainPath = "C:\\BBS\\SCORES.TXT";
constexpr const char* kAnsiPath = "C:\\BBS\\SCORES.ANS";
constexpr std::size_t kBlock = 512;
constexpr std::size_t kPlainHeadingLines = 5;
constexpr std::size_t kAnsiHeadingLines = 6;
constexpr ErrorCode kInputPastEnd = 62;

// A sysop's notes in the first field, which is never used: long enough to take two reads.
std::string configuration() {
  std::string notes;
  while (notes.size() < 600) notes += "Zarvokland door 7, nightly; ";
  return "\"" + notes + "\"\r\nGAME\r\nscores.txt\r\nc:\\bbs\\Scores.Ans\r\n";
}

// Enough entries for several blocks of each bulletin, in the forms a game writes and a sysop
// edits: quoted names with commas, a space after the score, blanks around the delimiters.
std::vector<std::string> entries() {
  const char* const names[] = {"IRON WOLF", "Mara, the Quiet", "Old Tom",
                               "Zed",       "Unlucky Pete",    "Grim, Son of Grum"};
  std::vector<std::string> out;
  for (int i = 0; i < 60; ++i) {
    const std::string name = std::string(names[i % 6]) + " " + std::to_string(i);
    const std::string score = std::to_string(12050 - i * 211);
    switch (i % 4) {
      case 0:
        out.push_back(score + "," +
                      (name.find(',') != std::string::npos ? "\"" + name + "\"" : name));
        break;
      case 1:
        out.push_back(score + ",\"" + name + "\"");
        break;
      case 2:
        out.push_back(score + " " +
                      (name.find(',') != std::string::npos ? "\"" + name + "\"" : name));
        break;
      default:
        out.push_back("  " + score + " ,  \"" + name + "\"  ");
        break;
    }
    out.back() += "\r\n";
  }
  return out;
}

struct SweepCase {
  const char* what;
  bool ansiExists;       // else the ANSI bulletin is created
  bool listEndsInEntry;  // a last score without its name: the run ends with 62 after every entry
};

std::string oldContent(const char* tag) {
  std::string old;
  while (old.size() < 3000) old += std::string("OLD ") + tag + " BULLETIN, LAST WEEK'S; ";
  return old;
}

const std::string kOldPlain = oldContent("PLAIN");
const std::string kOldAnsi = oldContent("ANSI");

void prepare(MemoryHost& host, const SweepCase& setup) {
  host.directory = "BBS";
  // At the console, so that the key prompt shows: once, after every report.
  host.stdinConsole = true;
  host.stdoutConsole = true;
  host.files[kConfigPath].bytes = configuration();
  std::string list;
  for (const std::string& entry : entries()) list += entry;
  if (setup.listEndsInEntry) list += "77\r\n";
  host.files[kListPath].bytes = list;
  host.files[kPlainPath].bytes = kOldPlain;
  if (setup.ansiExists) host.files[kAnsiPath].bytes = kOldAnsi;
}

std::optional<std::string> fileOf(const MemoryHost& host, const char* path) {
  const auto it = host.files.find(path);
  if (it == host.files.end()) return std::nullopt;
  return it->second.bytes;
}

std::string messageOf(ErrorCode code) {
  switch (code) {
    case 57:
      return "Device I/O error";
    case 61:
      return "Disk full";
    case 62:
      return "Input past end of file";
    case 67:
      return "Too many files";
    case 70:
      return "Permission denied";
    case 71:
      return "Disk not ready";
    case 75:
      return "Path/File access error";
  }
  return "no message expected for " + std::to_string(code);
}

std::string regexEscaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
  return std::regex_replace(text, special, R"(\$&)");
}

// What a call is to the run, as far as the failure tables tell its calls apart.
enum class Site {
  inputOpen,
  outputOpen,
  create,
  closeAfterCreate,
  reopen,
  lock,
  deviceInfo,
  read,
  write,
  cut,
  close,
};

constexpr ErrorCode kCannot = 0xFFFF;  // the fault cannot happen on that call

// The error each fault raises at each call, columns in the order of kInjections: short write,
// disk full, access denied, sharing violation, write-protected, not ready, other fault. Every file
// here is a disk file, so a critical fault gives the disk column: 70, 71, 57. Access denied
// carries an extended error that is no sharing conflict (the machine always has one), so a create
// gives 75. The close of a freshly created file belongs to the create and takes its column.
constexpr ErrorCode kErrorTable[][kInjections.size()] = {
    /* inputOpen        */ {kCannot, kCannot, 75, 70, 70, 71, 57},
    /* outputOpen       */ {kCannot, kCannot, 75, 70, 70, 71, 57},
    /* create           */ {kCannot, 67, 75, 75, 70, 71, 57},
    /* closeAfterCreate */ {kCannot, kCannot, 75, 75, 70, 71, 57},
    /* reopen           */ {kCannot, kCannot, 75, 70, 70, 71, 57},
    /* lock             */ {kCannot, kCannot, 75, 70, 70, 71, 57},
    /* deviceInfo       */ {kCannot, kCannot, kCannot, kCannot, 70, 71, 57},
    /* read             */ {kCannot, kCannot, 75, 70, 70, 71, 57},
    /* write            */ {61, 61, 75, 70, 70, 71, 57},
    /* cut              */ {kCannot, kCannot, 75, 70, 70, 71, 57},
    /* close            */ {kCannot, kCannot, 75, 70, 70, 71, 57},
};

ErrorCode expectedError(Site site, Injection injection) {
  return kErrorTable[static_cast<std::size_t>(site)][static_cast<std::size_t>(injection)];
}

struct Expected {
  std::vector<ErrorCode> reports;
  std::uint16_t line = 40;
  bool consolePrepared = true;
  std::optional<std::string> plain;  // nullopt: the file does not exist
  std::optional<std::string> ansi;
};

// What the rules say a run leaves when the call at one place of the clean run fails, worked out
// from the clean run's calls and bulletins, the entries of the list and the order of the run:
// the plain headings, then the ANSI headings, then for each entry its plain line and then its
// ANSI line; an entry's fields are read through its line end before its lines are written; a
// buffer goes out when the byte after its 512th arrives, and the rest at the close.
class SurvivalRules {
 public:
  SurvivalRules(const SweepCase& setup, std::vector<HostEvent> events, std::string plain,
                std::string ansi)
      : setup_(setup),
        events_(std::move(events)),
        plain_(std::move(plain)),
        ansi_(std::move(ansi)) {
    std::size_t end = 0;
    for (const std::string& entry : entries()) {
      end += entry.size();
      entryEnds_.push_back(end);  // just past the entry's LF
    }
    plainLines_ = lineEnds(plain_);
    ansiLines_ = lineEnds(ansi_);
    for (std::size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].path == kListPath && events_[i].call == HostCall::read) lastListRead_ = i;
      if (events_[i].path == kConfigPath && events_[i].call == HostCall::close) configClose_ = i;
    }
  }

  std::size_t entryLines() const { return plainLines_.size() - kPlainHeadingLines; }

  Site siteOf(std::size_t i) const {
    const HostEvent& e = events_[i];
    switch (e.call) {
      case HostCall::open:
        if (e.path == kConfigPath || e.path == kListPath) return Site::inputOpen;
        return earlier(i, HostCall::create) ? Site::reopen : Site::outputOpen;
      case HostCall::close:
        return previousOnPath(i) == HostCall::create ? Site::closeAfterCreate : Site::close;
      case HostCall::create:
        return Site::create;
      case HostCall::lock:
        return Site::lock;
      case HostCall::deviceInfo:
        return Site::deviceInfo;
      case HostCall::read:
        return Site::read;
      case HostCall::write:
        return Site::write;
      case HostCall::cut:
        return Site::cut;
    }
    return Site::close;
  }

  Expected expect(std::size_t i, Injection injection) const {
    Expected x;
    const ErrorCode code = expectedError(siteOf(i), injection);
    const bool inEndSequence = setup_.listEndsInEntry && i > lastListRead_;
    x.reports =
        inEndSequence ? std::vector<ErrorCode>{kInputPastEnd, code} : std::vector<ErrorCode>{code};
    x.line = i <= configClose_ ? 0 : 40;
    x.consolePrepared = i > configClose_;
    x.plain = bulletinAfter(kPlainPath, i, injection);
    x.ansi = bulletinAfter(kAnsiPath, i, injection);
    return x;
  }

 private:
  static std::vector<std::size_t> lineEnds(const std::string& bytes) {
    std::vector<std::size_t> ends;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
         at = bytes.find("\r\n", at + 2)) {
      ends.push_back(at + 2);
    }
    return ends;
  }

  bool earlier(std::size_t i, HostCall call) const {
    for (std::size_t j = 0; j < i; ++j) {
      if (events_[j].call == call && events_[j].path == events_[i].path) return true;
    }
    return false;
  }

  std::optional<HostCall> previousOnPath(std::size_t i) const {
    for (std::size_t j = i; j-- > 0;) {
      if (events_[j].path == events_[i].path) return events_[j].call;
    }
    return std::nullopt;
  }

  const std::string& clean(const std::string& path) const {
    return path == kPlainPath ? plain_ : ansi_;
  }
  const std::vector<std::size_t>& lines(const std::string& path) const {
    return path == kPlainPath ? plainLines_ : ansiLines_;
  }
  std::size_t headingLines(const std::string& path) const {
    return path == kPlainPath ? kPlainHeadingLines : kAnsiHeadingLines;
  }
  std::optional<std::string> before(const std::string& path) const {
    if (path == kPlainPath) return kOldPlain;
    if (setup_.ansiExists) return kOldAnsi;
    return std::nullopt;
  }

  // Bytes of a bulletin up to the end of its headings and of its first `done` entry lines.
  std::size_t printedThrough(const std::string& path, std::size_t done) const {
    return lines(path)[headingLines(path) + done - 1];
  }

  // Where the data bytes of a write start in its file.
  std::size_t offsetOf(std::size_t i) const {
    std::size_t offset = 0;
    for (std::size_t j = 0; j < i; ++j) {
      if (events_[j].call == HostCall::write && events_[j].path == events_[i].path) {
        offset += events_[j].bytes;
      }
    }
    return offset;
  }

  // A flush during the run is set off by the byte after a full buffer; the flush of the last
  // bytes comes with the close, when everything has been printed. The cut goes with the first
  // flush.
  std::optional<std::size_t> flushTrigger(std::size_t i) const {
    std::size_t w = i;
    if (events_[i].call == HostCall::cut) {
      while (events_[w].call != HostCall::write || events_[w].path != events_[i].path) ++w;
    }
    const std::size_t end = offsetOf(w) + events_[w].bytes;
    if (end == clean(events_[w].path).size()) return std::nullopt;
    return end;
  }

  // How many bytes the run had given to a bulletin's channel when call i was made.
  std::size_t printed(const std::string& path, std::size_t i) const {
    if (i > lastListRead_) return clean(path).size();
    const HostEvent& e = events_[i];
    if (e.call == HostCall::read && e.path == kListPath) {
      std::size_t reads = 0;
      for (std::size_t j = 0; j < i; ++j) {
        reads += events_[j].call == HostCall::read && events_[j].path == kListPath;
      }
      const std::size_t offset = reads * kBlock;
      const std::size_t done = static_cast<std::size_t>(std::count_if(
          entryEnds_.begin(), entryEnds_.end(), [&](std::size_t end) { return end <= offset; }));
      return printedThrough(path, std::min(done, entryLines()));
    }
    if ((e.call == HostCall::write || e.call == HostCall::cut) && e.path != path) {
      const std::optional<std::size_t> trigger = flushTrigger(i);
      if (!trigger) return clean(path).size();
      // The piece of the other bulletin that was being printed.
      const std::vector<std::size_t>& other = lines(e.path);
      const std::size_t piece =
          std::upper_bound(other.begin(), other.end(), *trigger) - other.begin();
      const std::size_t headings = headingLines(e.path);
      if (path == kAnsiPath) {
        // The plain bulletin is ahead: the ANSI one has the entries before this one.
        if (piece < headings) return 0;
        return printedThrough(path, piece - headings);
      }
      if (piece < headings) return printedThrough(path, 0);
      return printedThrough(path, piece - headings + 1);
    }
    return 0;
  }

  std::optional<std::string> bulletinAfter(const std::string& path, std::size_t i,
                                           Injection injection) const {
    std::size_t openEnd = 0;
    bool created = false;
    for (std::size_t j = 0; j < events_.size(); ++j) {
      if (events_[j].path != path) continue;
      if (events_[j].call == HostCall::lock || events_[j].call == HostCall::deviceInfo) {
        openEnd = j;
      }
      if (events_[j].call == HostCall::create && j < i) created = true;
    }
    // Opening never cuts: until the channel is open the file is as it was, or empty once created.
    const std::optional<std::string> untouched =
        created ? std::optional<std::string>("") : before(path);
    if (i <= openEnd) return untouched;

    const HostEvent& e = events_[i];
    const std::string& full = clean(path);
    if (e.path == path && e.call == HostCall::write) {
      // The bytes of the failing write are lost, except what a short write took.
      const bool short_ = injection == Injection::shortWrite || injection == Injection::diskFull;
      return full.substr(0, offsetOf(i) + (short_ ? test::bytesTaken(injection, e.bytes) : 0));
    }
    if (e.path == path && e.call == HostCall::cut) {
      // A refused cut is not tried again: the buffer goes out over the old content at the close,
      // unless the cut belonged to the close, whose buffer is then lost.
      std::string kept = untouched.value_or("");
      if (const std::optional<std::size_t> trigger = flushTrigger(i)) {
        const std::string block = full.substr(0, *trigger);
        if (kept.size() < block.size()) kept.resize(block.size());
        kept.replace(0, block.size(), block);
      }
      return kept;
    }
    return full.substr(0, printed(path, i));
  }

  SweepCase setup_;
  std::vector<HostEvent> events_;
  std::string plain_;
  std::string ansi_;
  std::vector<std::size_t> entryEnds_;
  std::vector<std::size_t> plainLines_;
  std::vector<std::size_t> ansiLines_;
  std::size_t lastListRead_ = 0;
  std::size_t configClose_ = 0;
};

// The reports in order, each naming the place, then the key prompt once; every report of a run
// names the same address.
::testing::AssertionResult isConsoleOutput(const std::string& output, const Expected& x) {
  std::string form;
  for (ErrorCode code : x.reports) {
    form += "\r\n" + regexEscaped(messageOf(code)) + " in line " + std::to_string(x.line) +
            " of module ZK1SCORE at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n";
  }
  if (!x.reports.empty()) {
    form += "\r\nHit any key to return to system<pause><discard><key>\r\n";
  }
  std::smatch match;
  if (!std::regex_match(output, match, std::regex(form))) {
    return ::testing::AssertionFailure() << "console showed \"" << output << "\"";
  }
  for (std::size_t n = 2; n < match.size(); ++n) {
    if (match[n] != match[1]) {
      return ::testing::AssertionFailure() << "the reports name different places: " << output;
    }
  }
  return ::testing::AssertionSuccess();
}

std::string shown(const std::optional<std::string>& file) {
  if (!file) return "(no file)";
  return std::to_string(file->size()) + " bytes: \"" + file->substr(0, 80) + "...\"";
}

// Where the nth call (from 1) of a kind stands among all the calls.
std::size_t indexOfCall(const std::vector<HostEvent>& events, HostCall call, int nth) {
  int seen = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].call == call && ++seen == nth) return i;
  }
  return events.size();
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, EveryCallMeetsEveryFault) {
  const SweepCase& setup = GetParam();

  MemoryHost cleanMachine;
  prepare(cleanMachine, setup);
  FaultHost clean(cleanMachine);
  const int cleanStatus = runScoreboard(Edition::one, clean);
  const std::vector<ErrorCode> cleanReports =
      setup.listEndsInEntry ? std::vector<ErrorCode>{kInputPastEnd} : std::vector<ErrorCode>{};
  ASSERT_EQ(cleanStatus, setup.listEndsInEntry ? 1 : 0) << cleanMachine.report;
  ASSERT_TRUE(clean.handleProblems().empty());
  const std::string plain = cleanMachine.contents(kPlainPath);
  const std::string ansi = cleanMachine.contents(kAnsiPath);
  // The premises of the sweep: several blocks of each bulletin and of the list; each bulletin
  // written as one cut, whole blocks, and the rest at the close.
  ASSERT_GT(plain.size(), 3 * kBlock);
  ASSERT_GT(ansi.size(), 3 * kBlock);
  for (const auto& [path, bytes] : {std::pair{kPlainPath, plain}, {kAnsiPath, ansi}}) {
    std::vector<std::size_t> writes;
    for (const HostEvent& e : clean.events()) {
      if (e.path == path && (e.call == HostCall::write || e.call == HostCall::cut)) {
        writes.push_back(e.call == HostCall::cut ? 0 : e.bytes);
      }
    }
    std::vector<std::size_t> blocks(bytes.size() / kBlock + 1, kBlock);
    blocks.front() = 0;
    if (bytes.size() % kBlock != 0) blocks.push_back(bytes.size() % kBlock);
    ASSERT_EQ(writes, blocks) << path;
  }
  ASSERT_GT(cleanMachine.contents(kListPath).size(), 2 * kBlock);
  ASSERT_GT(cleanMachine.contents(kConfigPath).size(), kBlock);

  const SurvivalRules rules(setup, clean.events(), plain, ansi);
  ASSERT_EQ(rules.entryLines(), entries().size());
  {
    Expected x;
    x.reports = cleanReports;
    x.plain = plain;
    x.ansi = ansi;
    ASSERT_TRUE(isConsoleOutput(cleanMachine.report, x));
  }

  int runs = 0;
  for (HostCall call : kHostCalls) {
    for (Injection injection : kInjections) {
      if (!test::canHappen(call, injection)) continue;
      for (int nth = 1; nth <= clean.count(call); ++nth) {
        const std::size_t index = indexOfCall(clean.events(), call, nth);
        const HostEvent& site = clean.events()[index];
        SCOPED_TRACE(std::string(test::name(injection)) + " at " + std::string(test::name(call)) +
                     " " + std::to_string(nth) + " (" + site.path + ", " +
                     std::to_string(site.bytes) + " bytes)");
        const Expected x = rules.expect(index, injection);
        ASSERT_NE(x.reports.empty() ? 0 : x.reports.back(), kCannot);

        MemoryHost machine;
        prepare(machine, setup);
        FaultHost faulty(machine);
        faulty.failCall(call, nth, injection);
        const int status = runScoreboard(Edition::one, faulty);
        ++runs;

        ASSERT_TRUE(faulty.faultInjected());
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(isConsoleOutput(machine.report, x));
        EXPECT_EQ(machine.consolePrepared, x.consolePrepared ? 1 : 0);
        EXPECT_EQ(faulty.handleProblems(), std::vector<std::string>{});
        EXPECT_EQ(machine.openHandles(), 0);
        const std::optional<std::string> plainAfter = fileOf(machine, kPlainPath);
        const std::optional<std::string> ansiAfter = fileOf(machine, kAnsiPath);
        EXPECT_TRUE(plainAfter == x.plain)
            << "plain bulletin holds " << shown(plainAfter) << ", expected " << shown(x.plain);
        EXPECT_TRUE(ansiAfter == x.ansi)
            << "ANSI bulletin holds " << shown(ansiAfter) << ", expected " << shown(x.ansi);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  std::printf("[ sweep    ] %s: %d runs, one fault injected in each\n", setup.what, runs);
}

// The create of a new bulletin is followed by a close of the new handle before the file is opened
// again. A device fault there is a critical error like any other: it ends the run with the fault's
// error, and the bulletin that was created stays empty.
TEST(FaultAtTheCloseAfterACreate, EndsTheRunWithTheFaultsError) {
  const struct {
    Injection injection;
    ErrorCode code;
  } cases[] = {
      {Injection::writeProtected, 70},
      {Injection::notReady, 71},
      {Injection::ioError, 57},
  };
  const SweepCase ansiCreated{"the ANSI bulletin created", false, false};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(test::name(c.injection)));
    MemoryHost machine;
    prepare(machine, ansiCreated);
    FaultHost faulty(machine);
    faulty.failCall(HostCall::close, 2, c.injection);  // the configuration's close is the first
    const int status = runScoreboard(Edition::one, faulty);

    ASSERT_TRUE(faulty.faultInjected());
    const std::vector<HostEvent>& events = faulty.events();
    const auto struck =
        std::find_if(events.begin(), events.end(), [](const HostEvent& e) { return e.injected; });
    ASSERT_TRUE(struck != events.begin() && std::prev(struck)->call == HostCall::create &&
                struck->path == kAnsiPath);
    EXPECT_EQ(status, 1);
    Expected x;
    x.reports = {c.code};
    EXPECT_TRUE(isConsoleOutput(machine.report, x));
    const std::optional<std::string> plain = fileOf(machine, kPlainPath);
    const std::optional<std::string> ansi = fileOf(machine, kAnsiPath);
    EXPECT_TRUE(ansi == "") << "ANSI bulletin holds " << shown(ansi);
    EXPECT_TRUE(plain == "") << "plain bulletin, opened and never written, holds " << shown(plain);
    EXPECT_EQ(faulty.handleProblems(), std::vector<std::string>{});
  }
}

// A second run at the same time opens the plain bulletin first and the ANSI one next, and when it
// finds the ANSI bulletin held it stops and closes the plain one empty. So a run must never let go
// of its plain bulletin while it still holds the ANSI one: it closes them in the reverse order.
TEST(ClosingTheBulletins, ThePlainBulletinIsHeldUntilTheAnsiOneIsClosed) {
  for (const bool listEndsInEntry : {false, true}) {
    SCOPED_TRACE(listEndsInEntry ? "after a failure" : "at the normal end");
    MemoryHost machine;
    prepare(machine, SweepCase{"", true, listEndsInEntry});
    FaultHost host(machine);
    runScoreboard(Edition::one, host);
    std::vector<std::string> closed;
    for (const HostEvent& e : host.events()) {
      if (e.call == HostCall::close && (e.path == kPlainPath || e.path == kAnsiPath)) {
        closed.push_back(e.path);
      }
    }
    EXPECT_EQ(closed, (std::vector<std::string>{kAnsiPath, kPlainPath}));
  }
}

std::string caseName(const ::testing::TestParamInfo<SweepCase>& info) {
  static const char* const names[] = {"BothOverwritten", "AnsiCreated", "ClosingAfterAFailure"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultSweep,
                         ::testing::Values(SweepCase{"both bulletins overwritten", true, false},
                                           SweepCase{"the ANSI bulletin created", false, false},
                                           SweepCase{"closing after the list ends inside an entry",
                                                     true, true}),
                         caseName);

}  // namespace
}  // namespace zk::run
