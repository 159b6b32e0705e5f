// The batch tools' command-line conventions, run as a user runs them: -o as
// a file or a directory, glued values, --quiet and --verbose, the names the
// outputs get (palmtop names for icons, the PC's names for pictures), --list
// of a palmtop icon, and outputs that would replace an input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "icons/palmtop_icon.h"
#include "icons/windows_icon.h"
#include "platform/dos_names.h"
#include "support/cli_files.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using clitest::Icn;
using clitest::Ico;
using clitest::Names;

// Each test builds its inputs in a new dir_, runs a built tool through Run, and judges it by exit
// status, error text and the files left behind. Several tests take a snapshot with e2e::FilesUnder
// before a run and compare it with one taken after, so a stray or altered file shows up as well as
// a missing one. Steps within a test build on each other: files made early serve later as existing
// outputs or as the bytes to compare with.
class OptionsTest : public ::testing::Test {
 protected:
  // A program starting with "/" runs as given, any other name is looked up with e2e::Bin; front()
  // needs the name to be non-empty. args is taken by value, so putting the program first leaves
  // the caller's list as it was and a test can pass the same list again.
  e2e::RunResult Run(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.front() == '/' ? program : e2e::Bin(program));
    return e2e::Run(args);
  }
  std::string In(const std::string& name) const { return (dir_ / name).string(); }
  e2e::TempDir dir_;
};

TEST_F(OptionsTest, OutputNamesTheFileForOneInputAndADirectoryForMore) {
  e2e::WriteFile(dir_ / "apple.ico", Ico(1));
  e2e::WriteFile(dir_ / "bell.ico", Ico(2));
  e2e::WriteFile(dir_ / "CALC.ICN", Icn(3));
  // "out" does not exist yet and has no extension or closing slash, so with a single input it has
  // to become a file. It stays in place for the last call of this test, which needs an existing
  // file of that name.
  const e2e::RunResult alone = Run("ico2icn", {In("apple.ico"), "-o", In("out")});
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::string icon = e2e::ReadFile(dir_ / "out");
  EXPECT_EQ(icon.size(), icons::PalmtopIconSize);  // a file, not a folder

  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string written;  // the one file the call makes, relative to the folder
  };
  // The glued forms put the option before the input, the others after it, so both orders are
  // covered. A closing slash asks for a folder even though "icons" and "pics" do not exist yet;
  // the file inside then keeps the input's stem, as apple.ico gives icons/apple.ICN.
  const std::vector<Case> cases = {
      {"ico2icn", {In("apple.ico"), "-o", In("APPLE2.ICN")}, "APPLE2.ICN"},
      {"ico2icn", {"-o" + In("GLUED.ICN"), In("apple.ico")}, "GLUED.ICN"},
      {"ico2icn", {"--output=" + In("LONG.ICN"), In("apple.ico")}, "LONG.ICN"},
      {"ico2icn", {In("apple.ico"), "-o", In("icons") + "/"}, "icons/apple.ICN"},
      {"icn2png", {In("CALC.ICN"), "-o", In("calc-big.png"), "--scale", "2"}, "calc-big.png"},
      {"icn2png", {"-o" + In("pics") + "/", In("CALC.ICN")}, "pics/CALC.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const e2e::TreeFiles before = e2e::FilesUnder(dir_.path());
    const e2e::RunResult run = Run(c.program, c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const e2e::TreeFiles after = e2e::FilesUnder(dir_.path());
    // One more file than before, together with the check of its path below, shows that the call
    // wrote its output and nothing beside it. Each case must therefore name a file that no earlier
    // case has made.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(fs::is_regular_file(dir_ / c.written));
  }
  // An existing folder takes the output whatever the spelling.
  fs::create_directory(dir_ / "there");
  ASSERT_EQ(Run("ico2icn", {In("apple.ico"), "-o", In("there")}).status, 0);
  EXPECT_EQ(Names(dir_ / "there"), std::vector<std::string>{"apple.ICN"});
  // The output file is the icon the folder form makes.
  EXPECT_EQ(e2e::ReadFile(dir_ / "APPLE2.ICN"), e2e::ReadFile(dir_ / "there" / "apple.ICN"));

  // Several inputs: a folder, made when missing; never an existing file.
  ASSERT_EQ(Run("ico2icn", {In("apple.ico"), In("bell.ico"), "-o", In("both")}).status, 0);
  EXPECT_EQ(Names(dir_ / "both"), (std::vector<std::string>{"apple.ICN", "bell.ICN"}));
  const e2e::TreeFiles before = e2e::FilesUnder(dir_.path());
  const e2e::RunResult many = Run("ico2icn", {In("apple.ico"), In("bell.ico"), "-o", In("out")});
  // Status 2 marks a command line that cannot be carried out; an input that fails by itself gives
  // 1, as in the tests below.
  EXPECT_EQ(many.status, 2);
  EXPECT_NE(many.err.find("not one"), std::string::npos) << many.err;
  EXPECT_EQ(e2e::FilesUnder(dir_.path()), before);
}

TEST_F(OptionsTest, TheStandardInputTakesAnOutputFile) {
  e2e::WriteFile(dir_ / "apple.ico", Ico(1));
  // The shell gives the words after the command string to $0, $1 and $2: here the tool, the output
  // and the input. The quotes around them keep a path with spaces in one piece, and the lone "-"
  // makes the tool read the redirected file.
  const e2e::RunResult run = Run(
      "/bin/sh",
      {"-c", "\"$0\" - -o \"$1\" < \"$2\"", e2e::Bin("ico2icn"), In("PIPED.ICN"), In("apple.ico")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Without -o the icon lands beside its input as apple.ICN, which gives the bytes the piped run
  // must match.
  ASSERT_EQ(Run("ico2icn", {In("apple.ico")}).status, 0);
  EXPECT_EQ(e2e::ReadFile(dir_ / "PIPED.ICN"), e2e::ReadFile(dir_ / "apple.ICN"));
}

TEST_F(OptionsTest, HelpNamesEveryOption) {
  const std::vector<std::pair<const char*, std::vector<const char*>>> tools = {
      {"ico2icn",
       {"--image", "--size", "--list", "--colours", "--threshold", "--dither", "--background",
        "--reverse", "--dos-names", "-o DIR", "-o OUT.ICN", "-o -", "-q, --quiet", "-v, --verbose",
        "--help", "--version", "-oVALUE"}},
      {"icn2png",
       {"--scale", "--lcd", "-o DIR", "-o OUT.png", "-o -", "--sheet OUT.png DIR", "OUT-2.png",
        "--columns", "16000", "-q, --quiet", "-v, --verbose", "--help", "--version", "-oVALUE"}},
  };
  for (const auto& [program, options] : tools) {
    const e2e::RunResult help = Run(program, {"--help"});
    ASSERT_EQ(help.status, 0);
    for (const char* option : options)
      EXPECT_NE(help.out.find(option), std::string::npos) << program << " " << option;
  }
}

TEST_F(OptionsTest, QuietSaysNoWarningsAndVerboseNamesEveryFileDone) {
  e2e::WriteFile(dir_ / "long icon name.ico", Ico(1));
  e2e::WriteFile(dir_ / "A.ICN", Icn(2));
  const std::string out = In("long icon name.ICN");
  const e2e::RunResult plain = Run("ico2icn", {In("long icon name.ico")});
  EXPECT_EQ(plain.status, 0);
  // The whole error text is compared, so the warning must be the sole line, and the status above
  // stays 0 because the icon is still written.
  EXPECT_EQ(plain.err, "ico2icn: " + out + ": not an 8.3 name, the palmtop will not see it\n");
  for (const char* quiet : {"-q", "--quiet"}) {
    const e2e::RunResult run = Run("ico2icn", {quiet, In("long icon name.ico")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << quiet;
  }
  // Quiet is about warnings: a refusal is still told.
  const e2e::RunResult refused = Run("ico2icn", {"-q", In("missing.ico"), "-o", In("x/")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("missing.ico: No such file or directory"), std::string::npos);

  for (const char* verbose : {"-v", "--verbose"}) {
    // With both options the "->" line appears and the 8.3 warning does not: -q silences warnings
    // without cancelling -v.
    const e2e::RunResult run = Run("ico2icn", {verbose, "-q", In("long icon name.ico")});
    EXPECT_EQ(run.err, "ico2icn: " + In("long icon name.ico") + " -> " + out + "\n") << verbose;
  }
  const e2e::RunResult pictures = Run("icn2png", {"-v", In("A.ICN")});
  EXPECT_EQ(pictures.err, "icn2png: " + In("A.ICN") + " -> " + In("A.png") + "\n");
}

TEST_F(OptionsTest, NamesOutsideAsciiAreWarnedAboutAndDosNamesMakesNamesThePalmtopLists) {
  // "document" has exactly eight letters and fits as it is; "Documents" is one too long. The
  // others bring a space, a letter outside ASCII, a stem with no ASCII letter at all, and extra
  // dots.
  const std::vector<std::string> inputs = {"document.ico",
                                           "Document Two.ico",
                                           "Documents.ico",
                                           "B\xC3\xA4ume.ico",
                                           "\xE6\x97\xA5\xE6\x9C\xAC.ico",
                                           "a.b.c.ico"};
  std::vector<std::string> args;
  fs::create_directory(dir_ / "in");
  // Every input is made from a different number, so the bytes of an output can tell which input it
  // came from.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    e2e::WriteFile(dir_ / "in" / inputs[i], Ico(static_cast<unsigned>(i)));
    args.push_back((dir_ / "in" / inputs[i]).string());
  }
  // The folder has to stay the last argument: the second run swaps it through args.back().
  args.insert(args.end(), {"-o", In("long")});
  const e2e::RunResult longNames = Run("ico2icn", args);
  EXPECT_EQ(longNames.status, 0);
  for (const std::string name :
       {"Document Two.ICN", "B\xC3\xA4ume.ICN", "\xE6\x97\xA5\xE6\x9C\xAC.ICN", "a.b.c.ICN"})
    EXPECT_NE(longNames.err.find((dir_ / "long" / name).string() + ": not an 8.3 name"),
              std::string::npos)
        << name << "\n"
        << longNames.err;

  fs::create_directory(dir_ / "dos");
  e2e::WriteFile(dir_ / "dos" / "DOCUMENT.ICN", "old");  // replaced, as without the option
  args.back() = In("dos");
  args.insert(args.begin(), "--dos-names");
  const e2e::RunResult dos = Run("ico2icn", args);
  EXPECT_EQ(dos.status, 0);
  EXPECT_EQ(dos.err, "");
  // Stems lose what does not fit and go to upper case; a changed or cut one keeps at most six
  // letters before its number. "Document Two" becomes DOCUME~1, so "Documents" takes DOCUME~2;
  // "Bäume" without its second letter gives BUME~1, and a stem with nothing left becomes ICON~1.
  std::vector<std::string> made = {"DOCUMENT.ICN", "DOCUME~1.ICN", "DOCUME~2.ICN",
                                   "BUME~1.ICN",   "ICON~1.ICN",   "ABC~1.ICN"};
  std::sort(made.begin(), made.end());
  EXPECT_EQ(Names(dir_ / "dos"), made);
  for (const std::string& name : Names(dir_ / "dos"))
    EXPECT_TRUE(platform::dos::IsValidName(name)) << name;
  // In the order of the inputs: each icon is its own input's.
  EXPECT_EQ(e2e::ReadFile(dir_ / "dos" / "DOCUME~1.ICN"),
            e2e::ReadFile(dir_ / "long" / "Document Two.ICN"));
  EXPECT_EQ(e2e::ReadFile(dir_ / "dos" / "ICON~1.ICN"),
            e2e::ReadFile(dir_ / "long" / "\xE6\x97\xA5\xE6\x9C\xAC.ICN"));
  // Again: the same names, replaced, none added.
  ASSERT_EQ(Run("ico2icn", args).status, 0);
  // Names left by the first run do not count as taken, or the second would have moved on to
  // further numbers.
  EXPECT_EQ(Names(dir_ / "dos").size(), 6u);
}

TEST_F(OptionsTest, PicturesKeepThePcsNames) {
  const std::string calc = Icn(1), other = Icn(2);
  e2e::WriteFile(dir_ / "CALC.ICN", calc);
  e2e::WriteFile(dir_ / "calc.bin", other);
  ASSERT_EQ(Run("icn2png", {In("CALC.ICN")}).status, 0);
  const std::string first = e2e::ReadFile(dir_ / "CALC.png");
  const e2e::RunResult second = Run("icn2png", {In("calc.bin")});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(e2e::ReadFile(dir_ / "CALC.png"), first);
  // CALC.png and calc.png differ in case alone, so this test needs a file system that tells them
  // apart.
  EXPECT_NE(e2e::ReadFile(dir_ / "calc.png"), first);
  // Icons for the palmtop still match without case: one name on its drive.
  e2e::WriteFile(dir_ / "apple.ico", Ico(3));
  e2e::WriteFile(dir_ / "APPLE.icn", "old");
  ASSERT_EQ(Run("ico2icn", {In("apple.ico")}).status, 0);
  // The existing file keeps its spelling and gets the new icon: "old" is three bytes, so a full
  // icon's size proves it was rewritten.
  EXPECT_EQ(e2e::ReadFile(dir_ / "APPLE.icn").size(), icons::PalmtopIconSize);
  EXPECT_FALSE(fs::exists(dir_ / "apple.ICN"));
}

TEST_F(OptionsTest, ListDescribesAPalmtopIcon) {
  const std::string icon = Icn(5);
  e2e::WriteFile(dir_ / "DOTS.ICN", icon);
  // Counts the set bits independently of the tool. A row takes 6 bytes, 48 bits for 44 pixels, so
  // the last 4 bits are skipped; the leftmost pixel is the highest bit. For x = 10 that is byte 1
  // of the row, shifted right by 5.
  int ink = 0;
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      ink +=
          (static_cast<uint8_t>(icon[icons::PalmtopHeaderBytes + 6 * static_cast<std::size_t>(y) +
                                     static_cast<std::size_t>(x / 8)]) >>
           (7 - x % 8)) &
          1;
  const e2e::RunResult run = Run("ico2icn", {"--list", In("DOTS.ICN")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "--palmtop-icon --header=010001002C002000 --width=44 --height=32 "
            "--bit-depth=1 --ink=" +
                std::to_string(ink) + " --format=icn\n");
  // The 8 header bytes and 32 rows of 6 make 200, so this file is a single byte short.
  e2e::WriteFile(dir_ / "SHORT.ICN", icon.substr(0, 199));
  const e2e::RunResult shortOne = Run("ico2icn", {"--list", In("SHORT.ICN")});
  EXPECT_EQ(shortOne.status, 1);
  EXPECT_NE(shortOne.err.find("not a Windows icon"), std::string::npos);
}

TEST_F(OptionsTest, AnOutputThatWouldReplaceAnInputIsRefused) {
  e2e::WriteFile(dir_ / "A.ICN", Icn(1));
  e2e::WriteFile(dir_ / "B.ICN", Icn(2));
  e2e::WriteFile(dir_ / "apple.ico", Ico(3));
  fs::create_directory(dir_ / "icons");
  e2e::WriteFile(dir_ / "icons" / "C.ICN", Icn(4));
  // The same file under another name: a hard link, so names cannot tell.
  ASSERT_EQ(::link(In("A.ICN").c_str(), In("A-picture.png").c_str()), 0);
  // Here the input is a folder, so the clash shows only when the sheet's path is compared with the
  // icons found inside it.
  ASSERT_EQ(::link(In("icons/C.ICN").c_str(), In("sheet.png").c_str()), 0);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string said;
  };
  // In the second case A.ICN would be written onto itself, and the message must name that clash
  // rather than complain about the kind of file. The status is 1 although apple.ico succeeds.
  const std::vector<Case> cases = {
      {"icn2png",
       {In("A.ICN"), "-o", In("A-picture.png")},
       "icn2png: " + In("A.ICN") + ": not converted: its picture " + In("A-picture.png") +
           " would replace the input " + In("A.ICN") + "\n"},
      {"ico2icn",
       {In("apple.ico"), In("A.ICN"), "-o", dir_.path().string()},
       "ico2icn: " + In("A.ICN") + ": not converted: its output " + In("A.ICN") +
           " would replace the input " + In("A.ICN") + "\n"},
      {"icn2png",
       {"--sheet", In("sheet.png"), In("icons")},
       "icn2png: " + In("sheet.png") + ": would replace the input " + In("icons/C.ICN") +
           ": nothing written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // The other input of the batch is converted all the same.
    auto converted = [](const auto& file) { return file.first == "apple.ICN"; };
    e2e::TreeFiles before = e2e::FilesUnder(dir_.path());
    const e2e::RunResult run = Run(c.program, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    e2e::TreeFiles after = e2e::FilesUnder(dir_.path());
    // apple.ICN appears during the second case and is still there for the third, so it is taken
    // out of both snapshots; what remains must be equal.
    std::erase_if(before, converted);
    std::erase_if(after, converted);
    EXPECT_EQ(after, before);
  }
}

}  // namespace
