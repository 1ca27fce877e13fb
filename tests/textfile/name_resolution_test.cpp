/*
 * Checks resolveChannelName, which turns the name given for a channel into a normalized path or a
 * device code, using an in-memory host for the current drive and directory. Two parameterized
 * suites share one row type: the fixture puts the row's directory into its host and resolves the
 * row's name, then one suite compares the path and the other the raised error. Plain tests cover
 * directories reported by the host, bad bytes in several positions and the spellings of device
 * names. An error code of 0 means that nothing was raised.
 */
#include "textfile/name_resolution.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "errors/error_codes.h"
#include "support/memory_host.h"
#include "support/run_error_matchers.h"

namespace zk::textfile {
namespace {

using test::MemoryHost;
using test::raisedCode;

// Drive C: is current, with "GAME" as its directory unless a case says otherwise.
struct NameCase {
  // Becomes part of the generated test name, so it must be unique within its suite and hold only
  // letters, digits and underscores.
  std::string label;
  std::string name;
  std::string expected;  // the normalized path, or empty when `error` is expected
  ErrorCode error = 0;
  std::string directory = "GAME";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. PrintToString quotes and escapes the strings, which keeps control and high bytes
// readable in a failure.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.name) << " in " << ::testing::PrintToString(c.directory);
}

std::string labelOf(const ::testing::TestParamInfo<NameCase>& info) {
  return info.param.label;
}

// An absolute path already in normal form, of exactly `length` bytes (at least 12).
std::string pathOfLength(std::size_t length) {
  // For 129 the loop adds 13 components of nine bytes to the two of "C:", which makes 119 and
  // leaves 10: a separator, eight N and a dot with an empty extension. For 130 it leaves 11, and
  // one E follows the dot. The subtraction is unsigned, so a length below 2 would wrap around.
  std::string path = "C:";
  while (length - path.size() > 11) path += R"(\ABCDEFGH)";
  // The smallest remainder the loop still shortens is 12, which becomes 3, so the final name has
  // at least two letters.
  const std::size_t left = length - path.size();  // 3 to 11: "\" + name (+ "." + extension)
  path += '\\';
  // Up to 9 the remainder is separator and name alone: 128 leaves 9 and gives eight N with no dot.
  // Beyond that the name stays at eight, because a ninth letter would be moved into the extension
  // and the path would not be in normal form.
  path.append(left <= 9 ? left - 1 : 8, 'N');
  if (left > 9) path.append(".").append(left - 10, 'E');
  return path;
}

class NameResolutionTest : public ::testing::TestWithParam<NameCase> {
 protected:
  // The directory has to be in the host before the call, because resolution takes it from there;
  // the drive stays at the host's default.
  ResolvedName resolve(const std::string& name) {
    host.directory = GetParam().directory;
    return resolveChannelName(name, host);
  }

  // GoogleTest builds a new fixture for each row, so no directory carries over from one row to the
  // next.
  MemoryHost host;
};

// ---------------------------------------------------------------------------------------------
// Names that become paths. Each result, resolved again, must come back unchanged: on a host
// whose current drive is elsewhere, so that a result that still needed a current directory
// fails instead of passing.

class NormalizedPathTest : public NameResolutionTest {};

TEST_P(NormalizedPathTest, GivesTheFullPathAndIsStable) {
  const ResolvedName resolved = resolve(GetParam().name);
  // Device codes are negative, so 0 marks a result that is a path.
  EXPECT_EQ(resolved.device, 0);
  EXPECT_EQ(resolved.path, GetParam().expected);

  MemoryHost elsewhere;
  elsewhere.drive = 'Q';
  elsewhere.directory = "ELSEWHER";
  std::string again;
  // An error here becomes a code that the check can report; `again` then stays empty and the next
  // check fails as well.
  EXPECT_EQ(raisedCode([&] { again = resolveChannelName(resolved.path, elsewhere).path; }), 0);
  EXPECT_EQ(again, resolved.path);
}

// A ninth letter starts the extension, which keeps three: LONGDIRECTORY becomes LONGDIRE.CTO. Two
// dots remove the component before them and skip empty ones on the way, so \A\\..\B gives C:\B,
// while doubled separators are otherwise kept. The longest path is 129 bytes: 127 plus \X just
// reaches it before the dots take X away. In RelativeAtTheLimit, substr(12) strips "C:\ABCDEFGH"
// and the separator after it, which the row's directory puts back.
INSTANTIATE_TEST_SUITE_P(
    Names, NormalizedPathTest,
    ::testing::Values(
        NameCase{"Relative", "WINNERS.ZKL", R"(C:\GAME\WINNERS.ZKL)"},
        NameCase{"LowerCase", "winners.zkl", R"(C:\GAME\WINNERS.ZKL)"},
        NameCase{"RelativeInRoot", "WINNERS.ZKL", R"(C:\WINNERS.ZKL)", 0, ""},
        NameCase{"AbsoluteFromRootDirectory", R"(\WINNERS.ZKL)", R"(C:\WINNERS.ZKL)", 0, ""},
        NameCase{"AbsoluteIgnoresDirectory", R"(\WINNERS.ZKL)", R"(C:\WINNERS.ZKL)"},
        NameCase{"DriveRelative", "c:x", R"(C:\GAME\X)"},
        NameCase{"DriveAlone", "C:", R"(C:\GAME\)"},
        NameCase{"DriveAloneInRoot", "c:", R"(C:\)", 0, ""},
        NameCase{"EmptyInRoot", "", R"(C:\)", 0, ""},
        NameCase{"AbsoluteOnDriveWithoutDirectory", R"(d:\x)", R"(D:\X)"},
        NameCase{"NameCutAtNinth", "ABCDEFGHIJ", R"(C:\GAME\ABCDEFGH.IJ)"},
        NameCase{"NameOfEight", "ABCDEFGH", R"(C:\GAME\ABCDEFGH)"},
        NameCase{"NameOfNine", "abcdefghi", R"(C:\GAME\ABCDEFGH.I)"},
        NameCase{"CutExtensionKeepsThree", "ABCDEFGHIJKLMN", R"(C:\GAME\ABCDEFGH.IJK)"},
        NameCase{"ExtensionKeepsThree", "A.TEXT", R"(C:\GAME\A.TEX)"},
        NameCase{"DirectoryCut", R"(\LONGDIRECTORY\X)", R"(C:\LONGDIRE.CTO\X)"},
        NameCase{"EmptyExtension", "A.", R"(C:\GAME\A.)"},
        NameCase{"DeviceNameWithoutColon", "LPT1", R"(C:\GAME\LPT1)"},
        NameCase{"DeviceNameLowerWithExtension", "lpt1.txt", R"(C:\GAME\LPT1.TXT)"},
        NameCase{"DotRemoved", R"(\A\.\B)", R"(C:\A\B)"},
        NameCase{"DotFirst", R"(.\X)", R"(C:\GAME\X)"}, NameCase{"DotLast", R"(\A\.)", R"(C:\A)"},
        NameCase{"DotLastAfterSeparator", R"(\A\.\)", R"(C:\A\)"},
        NameCase{"DotAtRoot", R"(\.)", R"(C:\)"},
        NameCase{"DotsRemoved", R"(\A\B\..\C)", R"(C:\A\C)"},
        NameCase{"DotsLast", R"(\A\B\..)", R"(C:\A)"},
        NameCase{"DotsBackToRoot", R"(\A\..)", R"(C:\)"},
        NameCase{"DotsClimbOutOfDirectory", R"(..\X)", R"(C:\X)"},
        NameCase{"DotsPassEmptyComponent", R"(\A\\..\B)", R"(C:\B)"},
        NameCase{"DoubledSeparatorKept", R"(GAME\\WINNERS.ZKL)", R"(C:\GAME\\WINNERS.ZKL)", 0, ""},
        NameCase{"DirectoryEndingInSeparator", R"(C:\GAME\\WINNERS.ZKL)",
                 R"(C:\GAME\\WINNERS.ZKL)"},
        NameCase{"DoubledRootKept", R"(\\X)", R"(C:\\X)"},
        NameCase{"TrailingSeparatorKept", R"(\A\)", R"(C:\A\)"},
        NameCase{"SlashesStay", "/a/b/../c", "C:/A/C"}, NameCase{"SlashRoot", "C:/X", "C:/X"},
        NameCase{"MixedSeparators", R"(\A/B\C)", R"(C:\A/B\C)"},
        NameCase{"DoubledSlashKept", "/A//B", "C:/A//B"},
        NameCase{"DotsAfterDoubledSlash", "/A/B//../C", "C:/A/C"},
        NameCase{"WildcardInDirectory", R"(\A*\B?\X)", R"(C:\A*\B?\X)"},
        NameCase{"WildcardBeforeTrailingSeparator", R"(\A*\)", R"(C:\A*\)"},
        NameCase{"SpaceAndHighBytes", "\\A B\\\x82\x7f\xff", "C:\\A B\\\x82\x7f\xff"},
        NameCase{"DigitDrive", R"(1:\X)", R"(1:\X)"},
        NameCase{"SeparatorDrive", R"(\:\X)", R"(\:\X)"},
        NameCase{"ExactlyTheLimit", pathOfLength(129), pathOfLength(129)},
        NameCase{"DotAtTheLimit", pathOfLength(129) + R"(\.)", pathOfLength(129)},
        NameCase{"DotsWithinTheLimit", pathOfLength(127) + R"(\X\..)", pathOfLength(127)},
        NameCase{"RelativeAtTheLimit", pathOfLength(129).substr(12), pathOfLength(129), 0,
                 "ABCDEFGH"}),
    labelOf);

// ---------------------------------------------------------------------------------------------
// Names that cannot be resolved.

class RefusedNameTest : public NameResolutionTest {};

TEST_P(RefusedNameTest, RaisesItsError) {
  // Only the code is compared; `expected` is left empty in these rows and is not looked at.
  EXPECT_EQ(raisedCode([&] { resolve(GetParam().name); }), GetParam().error);
}

// Several rows fix when a rule applies. Wildcards are judged on the component that ends up last,
// so \A*\. is refused once its dot is gone. Bytes cut from a long extension are still checked, as
// in A.TXTX; with its semicolon. The limit also holds on the way: 128 bytes plus \X make 130,
// which is refused although the dots would bring it back to 128. A missing current directory is
// reported before a bad byte, as D:X; shows.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameTest,
    ::testing::Values(
        NameCase{"Semicolon", "A;B", "", err::badFileName},
        NameCase{"Plus", R"(\GAME\A+B.TXT)", "", err::badFileName},
        NameCase{"ColonInPath", R"(C:\A:B)", "", err::badFileName},
        NameCase{"StarInLast", R"(\GAME\*.ZKL)", "", err::badFileName},
        NameCase{"QuestionInLast", "WINNERS.ZK?", "", err::badFileName},
        NameCase{"WildcardMadeLastByDot", R"(\A*\.)", "", err::badFileName},
        NameCase{"WildcardMadeLastByDots", R"(\A?\B\..)", "", err::badFileName},
        NameCase{"DotsAfterRoot", R"(\..)", "", err::badFileName},
        NameCase{"DotsAfterRootThenName", R"(C:\..\X)", "", err::badFileName},
        NameCase{"DotsAfterDoubledRoot", R"(\\..)", "", err::badFileName},
        NameCase{"DotsAboveDirectory", R"(..\..\X)", "", err::badFileName},
        NameCase{"DotsInRootDirectory", "..", "", err::badFileName, ""},
        NameCase{"SecondDot", "A.B.C", "", err::badFileName},
        NameCase{"DotAfterCut", "ABCDEFGHIJ.TXT", "", err::badFileName},
        NameCase{"DotDroppedFromExtension", "A.TXTX.", "", err::badFileName},
        NameCase{"BadByteDroppedFromExtension", "A.TXTX;", "", err::badFileName},
        NameCase{"LeadingDot", ".PROFILE", "", err::badFileName},
        NameCase{"LeadingDotInDirectory", R"(\.CONFIG\X)", "", err::badFileName},
        NameCase{"ThreeDots", R"(\A\...)", "", err::badFileName},
        NameCase{"ThreeDotsThenName", R"(...\X)", "", err::badFileName},
        NameCase{"TwoDotsThenLetter", "..X", "", err::badFileName},
        NameCase{"NotADevice", "ABCD:", "", err::badFileName},
        NameCase{"NotADeviceLpt4", "LPT4:", "", err::badFileName},
        NameCase{"DeviceWithoutFourLetters", "LPT:", "", err::badFileName},
        NameCase{"OverTheLimit", pathOfLength(130), "", err::badFileName},
        NameCase{"TrailingSeparatorOverTheLimit", pathOfLength(129) + "\\", "", err::badFileName},
        NameCase{"OverTheLimitOnTheWay", pathOfLength(128) + R"(\X\..)", "", err::badFileName},
        NameCase{"RelativeOverTheLimit", pathOfLength(130).substr(12), "", err::badFileName,
                 "ABCDEFGH"},
        NameCase{"RelativeOnDriveWithoutDirectory", "D:X", "", err::deviceUnavailable},
        NameCase{"DriveAloneWithoutDirectory", "d:", "", err::deviceUnavailable},
        NameCase{"NoDirectoryComesFirst", "D:X;", "", err::deviceUnavailable},
        NameCase{"ColonDrive", "::X", "", err::deviceUnavailable}),
    labelOf);

// The machine's own directories need not have DOS names: the current directory stands in the
// path as the host reports it, and only the name's own bytes are normalized.
TEST(CurrentDirectory, StandsAsTheHostReportsIt) {
  // The second directory holds a leading dot and a plus, both refused in a name, and the others
  // have long or lower-case components. In the last row the two dots remove the whole component
  // zktest-AbC123, uncut, before OTHER is added.
  const struct {
    const char* directory;
    const char* name;
    const char* expected;
  } cases[] = {
      {"home\\sysop\\games", "winners.zkl", "C:\\home\\sysop\\games\\WINNERS.ZKL"},
      {"srv\\.config\\a+b", "x", "C:\\srv\\.config\\a+b\\X"},
      {"tmp\\zktest-AbC123", "..\\other", "C:\\tmp\\OTHER"},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.directory = c.directory;
    EXPECT_EQ(resolveChannelName(c.name, host).path, c.expected) << c.directory;
  }
}

// Every byte that no component may hold, wherever it stands.
TEST(NameResolutionBadBytes, EachIsRefusedInEveryPosition) {
  // Separators, wildcards and the dot are left out because their effect depends on where they
  // stand; the tables above cover them.
  std::string bad = "\"+,:;<=>[]|";
  // Appending single characters lets the string hold the zero byte, which a literal read as a C
  // string would end at.
  for (int b = 0; b < 32; ++b) bad += static_cast<char>(b);
  MemoryHost host;
  host.directory = "GAME";
  for (char c : bad) {
    // The byte stands alone, in a name, in a directory and in an extension. The colon is never the
    // second byte here, where it would mark a drive, nor the fifth, where it could end a device
    // name.
    for (const std::string& name : {std::string(1, c), "AB" + std::string(1, c) + ".TXT",
                                    "\\D" + std::string(1, c) + "\\X", "X." + std::string(1, c)}) {
      SCOPED_TRACE(::testing::PrintToString(name));
      EXPECT_EQ(raisedCode([&] { resolveChannelName(name, host); }), err::badFileName);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Named devices: four letters in any case and a colon; what follows the colon is the device's.

TEST(NameResolutionDevices, NamesWithColonGiveTheirCodeInAnyCase) {
  const struct {
    const char* name;
    std::int8_t code;
  } devices[] = {{"KYBD", -1}, {"SCRN", -2}, {"CONS", -3}, {"COM1", -4}, {"COM2", -5},
                 {"LPT1", -6}, {"LPT2", -7}, {"LPT3", -8}, {"PIPE", -9}};
  MemoryHost host;
  host.drive = 'Q';  // no current directory anywhere: a device needs none
  for (const auto& device : devices) {
    const std::string upper = device.name;
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Gives a spelling such as "Kybd", with only the first letter in upper case.
    std::string mixed = lower;
    mixed[0] = upper[0];
    // The tails include bytes that a path may not hold, such as ";*?", so the device must be
    // recognized before path rules are applied to the rest.
    for (const std::string& name :
         {upper + ":", lower + ":", mixed + ":", upper + ":BIN", lower + ":9600,N,8,1",
          upper + R"(:\WINNERS.ZKL)", upper + ":;*?"}) {
      SCOPED_TRACE(name);
      ResolvedName resolved;
      // A fatal check, because after an error `resolved` would hold no result worth comparing.
      ASSERT_EQ(raisedCode([&] { resolved = resolveChannelName(name, host); }), 0);
      EXPECT_EQ(resolved.device, device.code);
    }
  }
}

}  // namespace
}  // namespace zk::textfile
