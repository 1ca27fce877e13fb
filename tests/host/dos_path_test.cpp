/*
 * Checks how DOS names become host paths, from single names up to whole paths. The first tests
 * need no files: they cover the 8.3 alias of a host name, the reserved device names and the host
 * paths that stand for each device. The later ones build a real directory tree and call
 * mapDosPath, which looks up one component after another and returns a path, a device and an error
 * together. Names without a drive start at the base directory passed in, and C: is the host's
 * root.
 */
#include "host/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace zk::host {
namespace {

TEST(DosAliasTest, CutsHostNamesTo83AndRejectsWhatNoDosNameCanBe) {
  struct Case {
    std::string entry;
    bool valid;
    std::string alias;
  };
  // A blank counts as a character like the others: "Mixed Case" has MIXED CA as its first eight,
  // and the remaining SE becomes the extension.
  const Case cases[] = {
      {"winners.zkl", true, "WINNERS.ZKL"},
      {"ABCDEFGH.IJ", true, "ABCDEFGH.IJ"},
      {"abcdefghij", true, "ABCDEFGH.IJ"},  // a ninth character starts the extension
      {"abcdefghijklmn", true, "ABCDEFGH.IJK"},
      {"readme.markdown", true, "README.MAR"},
      {"x.", true, "X."},
      {"Mixed Case", true, "MIXED CA.SE"},
      {"caf\xe9.txt", true, "CAF\xe9.TXT"},  // only a to z change case
      {"ok-n_1~!", true, "OK-N_1~!"},
      {"verylongname.txt", false, ""},  // the dot after the ninth character is a second one
      {"a.b.c", false, ""},
      {"...", false, ""},
      {".profile", false, ""},
      {".", false, ""},
      {"..", false, ""},
      {"semi;colon", false, ""},
      {"a+b", false, ""},
      {"a,b", false, ""},
      {"a=b", false, ""},
      {"[x]", false, ""},
      {"pipe|", false, ""},
      {"quo\"te", false, ""},
      {"tab\tname", false, ""},
      {"back\\slash", false, ""},
      {"abcdefghijk;", false, ""},  // a bad byte counts even where the cut would drop it
  };
  for (const Case& c : cases) {
    // The old content proves that a valid name replaces the string instead of adding to it. After
    // a rejected name the string is not looked at, so callers should rely on the return value
    // alone.
    std::string alias = "stale";
    EXPECT_EQ(dosAlias(c.entry, alias), c.valid) << c.entry;
    if (c.valid) {
      EXPECT_EQ(alias, c.alias) << c.entry;
    }
  }
}

TEST(DosDeviceNameTest, RecognisesReservedNamesInAnyCaseWithOrWithoutExtension) {
  struct Case {
    const char* component;
    DosDevice device;
  };
  // The part before the first dot has to match as a whole. CONFIG.SYS therefore is no CON, and
  // .NUL is no device since nothing stands before its dot. The numbered ports end at COM4 and
  // LPT3.
  const Case cases[] = {
      {"NUL", DosDevice::nul},       {"nul", DosDevice::nul},     {"Nul.txt", DosDevice::nul},
      {"NUL.", DosDevice::nul},      {"CON", DosDevice::con},     {"aux.dat", DosDevice::aux},
      {"PRN.ZKL", DosDevice::prn},   {"COM1", DosDevice::com1},   {"com2", DosDevice::com2},
      {"CoM3", DosDevice::com3},     {"COM4.X", DosDevice::com4}, {"LPT1", DosDevice::lpt1},
      {"lpt2.ans", DosDevice::lpt2}, {"LPT3", DosDevice::lpt3},   {"COM5", DosDevice::none},
      {"LPT4", DosDevice::none},     {"COM", DosDevice::none},    {"NULL", DosDevice::none},
      {"NU", DosDevice::none},       {"XNUL", DosDevice::none},   {"CONFIG.SYS", DosDevice::none},
      {"", DosDevice::none},         {".NUL", DosDevice::none},
  };
  for (const Case& c : cases) EXPECT_EQ(dosDeviceName(c.component), c.device) << c.component;
}

TEST(DevicePathsTest, AuxIsTheFirstSerialPortAndPrnTheFirstPrinter) {
  DevicePaths paths;
  paths.null = "n";
  paths.terminal = "t";
  // Each path is a different short string, so a port number that is off by one gives a visibly
  // wrong result: COM4 must give s3, the entry at index 3.
  paths.serialPorts = {"s0", "s1", "s2", "s3"};
  // Each printer has two candidates, and their order is part of the result.
  paths.printers = {{{"p0", "u0"}, {"p1", "u1"}, {"p2", "u2"}}};
  struct Case {
    DosDevice device;
    std::vector<std::string> candidates;
  };
  const Case cases[] = {
      {DosDevice::nul, {"n"}},         {DosDevice::con, {"t"}},
      {DosDevice::aux, {"s0"}},        {DosDevice::com1, {"s0"}},
      {DosDevice::com4, {"s3"}},       {DosDevice::prn, {"p0", "u0"}},
      {DosDevice::lpt1, {"p0", "u0"}}, {DosDevice::lpt3, {"p2", "u2"}},
      {DosDevice::none, {}},
  };
  for (const Case& c : cases) {
    // Copied into a vector so that number, order and content are compared at once; for
    // DosDevice::none the list must be empty.
    const auto found = devicePaths(c.device, paths);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), c.candidates)
        << static_cast<int>(c.device);
  }
  EXPECT_TRUE(isSerialPort(DosDevice::aux));
  EXPECT_TRUE(isSerialPort(DosDevice::com3));
  EXPECT_FALSE(isSerialPort(DosDevice::lpt1));
  EXPECT_FALSE(isSerialPort(DosDevice::con));
}

// A game directory as a sysop would have copied it from a DOS machine and then renamed things.
class DosPathTreeTest : public ::testing::Test {
 protected:
  // The tree needs a host file system that tells upper from lower case, or the three spellings of
  // "report" would be a single file.
  void SetUp() override {
    dir.makeDir("Game");
    dir.write("Game/winners.zkl", "");
    dir.write("Game/scoreboard", "");
    // This name and the next share the alias ABCDEFGH.-IJ. In byte order the next one comes first,
    // as '-' is below '.', so only the rule that exact names win can pick this one.
    dir.write("Game/ABCDEFGH.-IJ", "");
    dir.write("Game/ABCDEFGH-IJ", "");
    // All three have the alias REPORT. Capital letters come before small ones in byte order, so
    // "Report" is the expected choice and not the one made first.
    dir.write("Game/rePort", "");
    dir.write("Game/Report", "");
    dir.write("Game/report", "");
    // Made before longfilename1 on purpose: a lookup that took entries in the order of their
    // creation would return the wrong one.
    dir.write("Game/longfilename2", "");
    dir.write("Game/longfilename1", "");
    dir.write("Game/a.b.c", "");
    dir.write("Game/x;y", "");
    dir.write("Game/.hidden", "");
    dir.makeDir("Game/Sub Dir");
    dir.write("Game/Sub Dir/deep.txt", "");
    dir.write("PLAIN.TXT", "");
  }

  // Joins the text without tidying it, so doubled separators or ".." in a mapped path are compared
  // exactly as they come.
  std::string under(const std::string& relative) const { return dir.path() + "/" + relative; }

  test::TempDir dir;
};

TEST_F(DosPathTreeTest, FindsEachComponentByExactNameThenAliasThenAsItIs) {
  struct Case {
    const char* dosPath;
    const char* hostPath;  // relative to the directory
  };
  // A name that is not found keeps its spelling, but the components before it are still mapped:
  // GAME\\NEWFILE.TXT gives Game/NEWFILE.TXT. A separator at the end stays in the result, and ".."
  // is passed on instead of being resolved.
  const Case cases[] = {
      {"GAME\\WINNERS.ZKL", "Game/winners.zkl"},
      {"GAME/WINNERS.ZKL", "Game/winners.zkl"},
      {"Game\\winners.zkl", "Game/winners.zkl"},  // exact names need no alias
      {"GAME\\SCOREBOA.RD", "Game/scoreboard"},
      // The exact entry wins over an alias that comes first in byte order.
      {"GAME\\ABCDEFGH.-IJ", "Game/ABCDEFGH.-IJ"},
      // Several entries with one alias: the first in byte order.
      {"GAME\\REPORT", "Game/Report"},
      {"GAME\\LONGFILE.NAM", "Game/longfilename1"},
      // Names that no DOS name can be are reached only by their exact name.
      {"GAME\\A.B.C", "Game/A.B.C"},
      {"GAME\\X;Y", "Game/X;Y"},
      {"GAME\\.HIDDEN", "Game/.HIDDEN"},
      {"GAME\\a.b.c", "Game/a.b.c"},
      {"GAME\\SUB DIR\\DEEP.TXT", "Game/Sub Dir/deep.txt"},
      // A new file gets the name as written, and so does everything under a missing directory.
      {"GAME\\NEWFILE.TXT", "Game/NEWFILE.TXT"},
      {"MISSING\\WINNERS.ZKL", "MISSING/WINNERS.ZKL"},
      {"PLAIN.TXT\\X", "PLAIN.TXT/X"},
      // An empty component between two separators is skipped.
      {"GAME\\\\WINNERS.ZKL", "Game/winners.zkl"},
      {"GAME\\/\\WINNERS.ZKL", "Game/winners.zkl"},
      {"GAME\\", "Game/"},
      {"GAME\\..\\PLAIN.TXT", "Game/../PLAIN.TXT"},
  };
  for (const Case& c : cases) {
    const HostPath mapped = mapDosPath(c.dosPath, dir.path());
    EXPECT_EQ(mapped.error, DosError::none) << c.dosPath;
    EXPECT_EQ(mapped.device, DosDevice::none) << c.dosPath;
    EXPECT_EQ(mapped.path, under(c.hostPath)) << c.dosPath;
  }
}

TEST_F(DosPathTreeTest, DeviceNamesAsTheLastComponentGiveTheirDirectory) {
  struct Case {
    const char* dosPath;
    DosDevice device;
    std::string directory;
  };
  // For a device the path holds the directory part alone, mapped like any other. That directory
  // need not exist: MISSING\\CON is still the console.
  const Case cases[] = {
      {"NUL", DosDevice::nul, dir.path()},
      {"GAME\\lpt1.txt", DosDevice::lpt1, under("Game")},
      {"GAME\\\\COM2", DosDevice::com2, under("Game")},
      {"MISSING\\CON", DosDevice::con, under("MISSING")},
  };
  for (const Case& c : cases) {
    const HostPath mapped = mapDosPath(c.dosPath, dir.path());
    EXPECT_EQ(mapped.device, c.device) << c.dosPath;
    EXPECT_EQ(mapped.path, c.directory) << c.dosPath;
  }
  // With an empty base the directory is ".", since an empty string would name no directory. An
  // ordinary file name gets no such prefix.
  EXPECT_EQ(mapDosPath("NUL", "").path, ".");
  EXPECT_EQ(mapDosPath("C:\\NUL", dir.path()).path, "/");
  // Only the last component: a directory called NUL is an ordinary name.
  const HostPath inside = mapDosPath("NUL\\X", dir.path());
  EXPECT_EQ(inside.device, DosDevice::none);
  EXPECT_EQ(inside.path, under("NUL/X"));
}

TEST_F(DosPathTreeTest, NamesWithoutADriveStartAtTheBaseOrAtTheRoot) {
  EXPECT_EQ(mapDosPath("PLAIN.TXT", dir.path()).path, under("PLAIN.TXT"));
  EXPECT_EQ(mapDosPath("PLAIN.TXT", "").path, "PLAIN.TXT");
  // A leading separator means the root, so the base has no effect and full host paths work as they
  // are.
  EXPECT_EQ(mapDosPath(under("Game/winners.zkl"), "/elsewhere").path, under("Game/winners.zkl"));
  EXPECT_EQ(mapDosPath("\\", dir.path()).path, "/");
}

TEST(DosPathDriveTest, OtherDrivesHaveNoPaths) {
  // The drive is refused before the rest of the name counts: Z:NUL gives an error and no device.
  // The row without a separator after the colon is refused as well.
  for (const char* name : {"D:\\X.TXT", "d:x.txt", "A:\\", "Z:NUL"}) {
    const HostPath mapped = mapDosPath(name, "/tmp");
    EXPECT_EQ(mapped.error, DosError::pathNotFound) << name;
    EXPECT_EQ(mapped.device, DosDevice::none) << name;
  }
}

// Drive C: is the host's root, so a full DOS path reaches a directory under /tmp by its aliases.
TEST(DosPathDriveTest, DriveCIsTheRoot) {
  // mkdtemp writes the final name over the six X's, so it needs a string it can change. The eight
  // characters of that name fit an alias without an extension.
  std::string pattern = "/tmp/zkXXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "Game");
  // The temporary stream is closed at the end of the statement, so the file exists before the
  // paths are mapped.
  std::ofstream(root / "Game" / "winners.zkl") << "";
  std::string dosDir = "C:\\TMP\\" + root.filename().string();
  // Upper case makes the lookup depend on aliases, down to /tmp itself. toupper is undefined for
  // negative values, hence the cast to unsigned char.
  for (char& c : dosDir) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  const HostPath full = mapDosPath(dosDir + "\\GAME\\WINNERS.ZKL", "/elsewhere");
  // substr(2) drops the "C:" so that the same path can be tried with a small drive letter.
  const HostPath lowerDrive = mapDosPath("c:" + dosDir.substr(2) + "\\GAME", "/elsewhere");
  // Without a separator after the colon the name starts at the base, here the new directory, and
  // not at the root.
  const HostPath driveRelative = mapDosPath("C:GAME", pattern);
  // Must come after the three mappings, which look into the tree. The results are plain values by
  // now, so the checks below no longer need the directory, and it is gone even if one of them
  // fails.
  std::filesystem::remove_all(root);

  EXPECT_EQ(full.error, DosError::none);
  EXPECT_EQ(full.path, pattern + "/Game/winners.zkl");
  EXPECT_EQ(lowerDrive.path, pattern + "/Game");
  EXPECT_EQ(driveRelative.path, pattern + "/Game");
  EXPECT_EQ(mapDosPath("C:\\", "/elsewhere").path, "/");
}

}  // namespace
}  // namespace zk::host
