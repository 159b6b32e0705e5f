// Convert (F8): the proposed name, the file it writes and what LOOKSEE makes
// of it again, the colour options in the file, and the refusals, after which
// nothing on the drive has changed.

#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "looksee_icon_fixture.h"

namespace {

using browsertest::Drive;
using namespace icontest;
namespace fs = std::filesystem;

// The label starts at x 20 and its 16 characters take 10 pixels each; with 11 more the field's
// text begins at x 191.
constexpr int FieldX = 20 + 11 + 10 * 16;  // after "Enter file name:"

// Each test has its own drive, holding at first only ICONS\APPLE.ICO. Several runs inside one test
// share that drive, so a later run finds what an earlier one wrote; tests that loop either count
// the files after each pass or take a new "before" listing.
class ConvertIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pixels are kept so that the expected picture can be worked out from them with Converted,
    // independently of what the program shows or writes.
    pixels_ = RandomWindowsPixels(11);
    e2e::WriteFile(Icons() / "APPLE.ICO", Bytes(pixels_));
  }
  fs::path Icons() const { return drive_.root() / "ICONS"; }
  e2e::RunResult Run(const std::string& keys, const std::vector<std::string>& options = {},
                     const std::string& directory = "C:\\ICONS") {
    return drive_.Run(keys, {directory}, options);
  }
  // Every file of the drive with its size and a digest of its bytes.
  std::map<std::string, std::string> Files() const {
    // The value is the file's whole contents, so comparing two maps finds a file that was added,
    // lost, renamed or changed by a single byte. Directories and symbolic links do not appear in
    // it.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(drive_.root()))
      if (entry.is_regular_file() && !entry.is_symlink())
        files[entry.path().lexically_relative(drive_.root()).string()] =
            e2e::ReadFile(entry.path());
    return files;
  }
  // Opens APPLE.ICO, F8, replaces the proposed name by `target` when given,
  // accepts; the notice is shot as "notice.pbm".
  std::string ConvertKeys(const std::string& target = "") {
    std::string keys = OpenKeys("APPLE.ICO") + "F8 ";
    if (!target.empty()) {
      // The proposal C:\ICONS\APPLE.ICN is 18 characters long, so 20 Backspaces empty the field;
      // the two left over do nothing. A longer proposal would need more of them.
      for (int k = 0; k < 20; ++k) keys += "BKSP ";
      keys += "\"" + target + "\" ";
    }
    // The closing SPACE dismisses the notice. The program is still running then, so callers append
    // F10 to quit.
    return keys + "ENTER " + drive_.ShotToken("notice.pbm") + " SPACE ";
  }

  Drive drive_;
  WindowsPixels pixels_;
};

TEST_F(ConvertIconTest, WritesTheIconOnViewUnderTheProposedNameAndReopensIt) {
  // One run takes all four pictures. The last part opens the new file by name, which proves that
  // the program accepts its own output.
  const e2e::RunResult run =
      Run(OpenKeys("APPLE.ICO") + "F8 " + drive_.ShotToken("dialog.pbm") + " ENTER " +
          drive_.ShotToken("notice.pbm") + " SPACE " + drive_.ShotToken("after.pbm") +
          " F2 \"APPLE.ICN\" ENTER " + drive_.ShotToken("reopened.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(drive_.Shot("dialog.pbm")), FieldX, 60,
                                     0x0A0B, "C:\\ICONS\\APPLE.ICN"));
  ExpectNotice(drive_.Shot("notice.pbm"), "",
               "New Palmtop icon file created:", "C:\\ICONS\\APPLE.ICN");
  const PalmtopImage expected = Converted(pixels_);
  ExpectShown(drive_.Shot("after.pbm"), expected, "APPLE.ICO", true);  // still the Windows icon
  PalmtopImage written{};
  ASSERT_TRUE(ReadIcn(Icons() / "APPLE.ICN", written));
  // The size is checked separately from the contents, on the file itself.
  EXPECT_EQ(fs::file_size(Icons() / "APPLE.ICN"), 200u);
  EXPECT_EQ(written, icons::WritePalmtopIcon(expected));
  ExpectShown(drive_.Shot("reopened.pbm"), expected, "APPLE.ICN", false);
  // The two are APPLE.ICO and APPLE.ICN; a temporary file that stayed behind would make three.
  EXPECT_EQ(Files().size(), 2u) << "nothing but the new file is left behind";
}

TEST_F(ConvertIconTest, ProposalIsThePathInCapitalsEndingInN) {
  // The file, the typed name and the starting directory are all in small letters here, so the
  // capitals in the dialog can only come from the program. ESC then leaves without writing.
  fs::rename(Icons() / "APPLE.ICO", Icons() / "apple.ico");
  const e2e::RunResult run =
      Run("SPACE F2 \"apple.ico\" ENTER F8 " + drive_.ShotToken("dialog.pbm") + " ESC F10", {},
          "c:\\icons");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(drive_.Shot("dialog.pbm")), FieldX, 60,
                                     0x0A0B, "C:\\ICONS\\APPLE.ICN"));
}

TEST_F(ConvertIconTest, TheColourOptionsGoIntoTheFileAndAnOldFileIsReplaced) {
  // The old file has the 200 bytes of a real icon, so its size could not show whether it was
  // replaced; only the contents can.
  e2e::WriteFile(Icons() / "APPLE.ICN", std::string(200, 'x'));
  // Colours: every colour on (Tab past each set box), then Reverse video.
  std::string colours = "F9 ";
  // The first box is already set, and SPACE would clear it, so it is passed with TAB alone. The
  // other 15 are each switched on and left.
  for (int k = 0; k < 16; ++k) colours += k == 0 ? "TAB " : "SPACE TAB ";
  // The loop's 16 TABs end on the 17th field, which stays untouched; one more TAB reaches Reverse
  // video, and F10 accepts the dialog.
  colours += "TAB SPACE F10 ";
  const e2e::RunResult run = Run(OpenKeys("APPLE.ICO") + colours + "F8 ENTER " +
                                 drive_.ShotToken("notice.pbm") + " SPACE F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(drive_.Shot("notice.pbm"), "",
               "New Palmtop icon file created:", "C:\\ICONS\\APPLE.ICN");
  // These are the same choices as the keys made: all colours selected and reverse video on.
  icons::ConversionOptions options;
  for (auto& colour : options.colours) colour.selected = 1;
  options.reverseVideo = 1;
  PalmtopImage written{};
  ASSERT_TRUE(ReadIcn(Icons() / "APPLE.ICN", written));
  EXPECT_EQ(written, Converted(pixels_, options));
  // This guards the comparison above it: if the options made no difference to these pixels, a
  // program that ignored them would pass as well.
  EXPECT_NE(written, Converted(pixels_));
}

TEST_F(ConvertIconTest, CancelWritesNothingAndShowsNothing) {
  for (const char* cancel : {"ESC", "F9"}) {
    SCOPED_TRACE(cancel);
    const e2e::RunResult run = Run(OpenKeys("APPLE.ICO") + drive_.ShotToken("before.pbm") + " F8 " +
                                   cancel + " " + drive_.ShotToken("after.pbm") + " F10");
    ASSERT_EQ(run.status, 0) << run.err;
    // The key bar above it now shows the Convert label of the Windows icon
    // on view; the rest of the screen is as it was.
    EXPECT_EQ(
        e2e::FirstDifference(drive_.Shot("before.pbm"), drive_.Shot("after.pbm"), 0, 0, 639, 189),
        "");
    // Only APPLE.ICO may exist. This also means that the second way of cancelling starts from the
    // same drive as the first.
    EXPECT_EQ(Files().size(), 1u);
  }
}

TEST_F(ConvertIconTest, PalmtopIconsCannotBeConverted) {
  e2e::WriteFile(Icons() / "CALC.ICN", Bytes(RandomPalmtopImage(2)));
  // Both ways to Convert are tried, the key and the File menu. The whole screen is compared this
  // time, so a dialog, a notice or a menu left open would show as a difference.
  const e2e::RunResult run = Run(OpenKeys("CALC.ICN") + drive_.ShotToken("before.pbm") +
                                 " F8 MENU \"f\" \"c\" " + drive_.ShotToken("after.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(e2e::FirstDifference(drive_.Shot("before.pbm"), drive_.Shot("after.pbm")), "");
  // The two are APPLE.ICO from SetUp and CALC.ICN.
  EXPECT_EQ(Files().size(), 2u);
}

TEST_F(ConvertIconTest, FailedWriteKeepsTheOldFileAndLeavesNoPartialFile) {
  const std::string old = Bytes(RandomPalmtopImage(3));
  e2e::WriteFile(Icons() / "APPLE.ICN", old);
  // All three limits are below the 200 bytes of an icon: no byte fits, a part fits, and all but
  // the last byte fit.
  for (const char* limit : {"0", "150", "199"}) {
    SCOPED_TRACE(std::string("--write-limit ") + limit);
    const auto before = Files();
    const e2e::RunResult run = Run(ConvertKeys() + "F10", {"--write-limit", limit});
    // A failed write is reported in a notice and is not an error of the program, which still ends
    // with status 0.
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectNotice(drive_.Shot("notice.pbm"), "ERROR", "C:\\ICONS\\APPLE.ICN",
                 "Could not write file");
    EXPECT_EQ(Files(), before);
  }
  // With room for all 200 bytes it goes through.
  const e2e::RunResult run = Run(ConvertKeys() + "F10", {"--write-limit", "200"});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(drive_.Shot("notice.pbm"), "",
               "New Palmtop icon file created:", "C:\\ICONS\\APPLE.ICN");
  // The same old file that survived the three failures is replaced once the write can finish.
  EXPECT_EQ(e2e::ReadFile(Icons() / "APPLE.ICN"),
            Bytes(icons::WritePalmtopIcon(Converted(pixels_))));
}

TEST_F(ConvertIconTest, TargetsThatCannotBeCreatedChangeNothing) {
  const std::string old = Bytes(RandomPalmtopImage(4));
  e2e::WriteFile(Icons() / "LOCKED.ICN", old);
  fs::permissions(Icons() / "LOCKED.ICN",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directories(Icons() / "SUBDIR");
  fs::create_directories(drive_.root() / "RO");
  fs::permissions(drive_.root() / "RO",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Each target is a different case: a file without write permission, a folder that does not
  // exist, the name of an existing folder, a name with 11 characters before the dot, and a new
  // file in a folder without write permission. The longest has 24 characters, so the notice shows
  // each of them uncut.
  const std::vector<std::string> targets = {"C:\\ICONS\\LOCKED.ICN", "C:\\NOWHERE\\NEW.ICN",
                                            "C:\\ICONS\\SUBDIR", "C:\\ICONS\\TOOLONGNAME.ICN",
                                            "C:\\RO\\NEW.ICN"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const auto before = Files();
    const e2e::RunResult run = Run(ConvertKeys(target) + "F10");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectNotice(drive_.Shot("notice.pbm"), "ERROR", target, "Could not create file");
    EXPECT_EQ(Files(), before);
    // Files() lists regular files only, so the two folders are also checked for entries of any
    // other kind.
    EXPECT_TRUE(fs::is_empty(drive_.root() / "RO"));
    EXPECT_TRUE(fs::is_empty(Icons() / "SUBDIR"));
  }
  // Gives the owner write permission on RO again once all targets have been tried.
  fs::permissions(drive_.root() / "RO", fs::perms::owner_write, fs::perm_options::add);
}

// The key bar's F8 label and the File menu's Convert item after a file or a
// directory has changed the mode, whether or not an icon could be shown.
TEST_F(ConvertIconTest, KeyBarAndConvertItemFollowTheModeTheDialogSet) {
  // The two bars differ only in the Convert label, which is blanked out, so the other labels keep
  // their columns.
  const std::string withConvert =
      " Help   File    Dir   Browse                        Convert Colours  Quit ";
  const std::string withoutConvert =
      " Help   File    Dir   Browse                                Colours  Quit ";
  e2e::WriteFile(Icons() / "CALC.ICN", Bytes(RandomPalmtopImage(2)));
  // At 300 bytes the file does not have the 766 of a Windows icon, so it is refused.
  e2e::WriteFile(Icons() / "BAD.ICO", std::string(300, '\0'));
  fs::create_directories(drive_.root() / "EMPTY");
  struct Case {
    std::string keys;  // from the main screen, up to the bar to look at
    bool convert;
  };
  // Each script is a path to a mode. In the last one five Backspaces take ICONS off C:\ICONS,
  // EMPTY is typed in its place, and TAB SPACE chooses Windows icons; the final SPACE dismisses
  // the notice.
  const Case cases[] = {
      {"F2 \"APPLE.ICO\" ENTER", true},
      {"F2 \"APPLE.ICO\" ENTER F2 \"CALC.ICN\" ENTER", false},
      {"F2 \"BAD.ICO\" ENTER SPACE", true},  // refused, yet the mode has changed
      {"F3 BKSP BKSP BKSP BKSP BKSP \"EMPTY\" TAB SPACE ENTER SPACE", true},  // no .ICO there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The first SPACE dismisses the opening notice. MENU DOWN opens the File menu for the second
    // picture, and the two ESC leave it again so that F10 can quit.
    const e2e::RunResult run = Run("SPACE " + c.keys + " " + drive_.ShotToken("bar.pbm") +
                                   " MENU DOWN " + drive_.ShotToken("menu.pbm") + " ESC ESC F10");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(browsertest::KeyBarShows(browsertest::Ink(drive_.Shot("bar.pbm")),
                                         c.convert ? withConvert : withoutConvert));
    // The text is expected to match only when the item is enabled, so a greyed item must give
    // false.
    EXPECT_EQ(browsertest::TextShows(browsertest::Ink(drive_.Shot("menu.pbm")), 20, 64, 0x0A0B,
                                     "Convert icon    F8", false, 10),
              c.convert)
        << "the item is greyed exactly when F8 does nothing";
  }
}

// A deep folder: the directory is 34 characters, which the Browse
// directory field takes, the icon's path 47.
class DeepPathTest : public ConvertIconTest {
 protected:
  static constexpr const char* Dir = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDD";
  void SetUp() override {
    // The base class has to run first, because it fills pixels_, which the fallback below uses.
    ConvertIconTest::SetUp();
    deep_ = drive_.root() / "AAAAAAAA" / "BBBBBBBB" / "CCCCCCCC" / "DDDD";
    // The two folders differ by one letter to stand on either side of the limit: 34 + 4 + 13 = 51
    // for EEE and 34 + 5 + 13 = 52 for EEEE.
    fs::create_directories(deep_ / "EEE");
    fs::create_directories(deep_ / "EEEE");
    std::string why;
    // The icon may come from outside tools, so the expected picture must be derived from icon_
    // with ConvertedBytes and not from pixels_.
    icon_ = ForeignIcon(work_.path(), "red", false, why);
    if (icon_.empty()) icon_ = Bytes(pixels_);  // without the tools, an icon of our own
    e2e::WriteFile(deep_ / "ABCDEFGH.ICO", icon_);
  }
  // What a notice line shows of a longer text: 12 characters, "..." and 21.
  static std::string NoticeLine(const std::string& text) {
    // Up to 36 characters, which is 12 + 3 + 21, the text stays whole. The 47 characters of the
    // converted icon's path become C:\AAAAAAAA\...CCC\DDDD\ABCDEFGH.ICN.
    return text.size() <= 36 ? text : text.substr(0, 12) + "..." + text.substr(text.size() - 21);
  }
  static std::string Backspaces(int n) {
    std::string keys;
    for (int k = 0; k < n; ++k) keys += "BKSP ";
    return keys;
  }

  fs::path deep_;
  std::string icon_;
  e2e::TempDir work_;
};

TEST_F(DeepPathTest, ConvertAndOpenTakeWholePathsUpTo51Characters) {
  const std::string ico = std::string(Dir) + "\\ABCDEFGH.ICO";
  const std::string icn = std::string(Dir) + "\\ABCDEFGH.ICN";
  const std::string icn51 = std::string(Dir) + "\\EEE\\ABCDEFGH.ICN";
  // These two checks protect the test's own arithmetic: if Dir were changed, the lengths at the
  // limit would no longer be the ones tested.
  ASSERT_EQ(ico.size(), 47u);
  ASSERT_EQ(icn51.size(), 51u);
  // The 12 Backspaces remove ABCDEFGH.ICN and leave the backslash before it, so the typed rest
  // continues the directory. The second F8 proposes the same name again because the Windows icon
  // is still on view.
  const e2e::RunResult run =
      Run("SPACE F2 \"ABCDEFGH.ICO\" ENTER " + drive_.ShotToken("opened.pbm") + " F8 " +
              drive_.ShotToken("proposed.pbm") + " ENTER " + drive_.ShotToken("created.pbm") +
              " SPACE F8 " + Backspaces(12) + "\"EEE\\ABCDEFGH.ICN\" ENTER " +
              drive_.ShotToken("created51.pbm") + " SPACE F2 \"ABCDEFGH.ICN\" ENTER " +
              drive_.ShotToken("reopened47.pbm") + " F2 \"EEE\\ABCDEFGH.ICN\" " +
              drive_.ShotToken("typed.pbm") + " ENTER " + drive_.ShotToken("reopened.pbm") + " F10",
          {}, Dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const PalmtopImage expected = ConvertedBytes(icon_);
  ExpectShown(drive_.Shot("opened.pbm"), expected, "ABCDEFGH.ICO", true);
  // The field shows the proposal's last 40 characters, the cursor after them.
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(drive_.Shot("proposed.pbm")), FieldX, 60,
                                     0x0A0B, icn.substr(icn.size() - 40)));
  ExpectNotice(drive_.Shot("created.pbm"), "", "New Palmtop icon file created:", NoticeLine(icn));
  ExpectNotice(drive_.Shot("created51.pbm"), "",
               "New Palmtop icon file created:", NoticeLine(icn51));
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(drive_.Shot("typed.pbm")), FieldX, 60, 0x0A0B,
                                     icn51.substr(icn51.size() - 40)));
  for (const fs::path& written : {deep_ / "ABCDEFGH.ICN", deep_ / "EEE" / "ABCDEFGH.ICN"}) {
    PalmtopImage image{};
    ASSERT_TRUE(ReadIcn(written, image));
    EXPECT_EQ(image, icons::WritePalmtopIcon(expected)) << written;
  }
  for (const char* shot : {"reopened47.pbm", "reopened.pbm"})
    ExpectShown(drive_.Shot(shot), expected, "ABCDEFGH.ICN", false);
}

TEST_F(DeepPathTest, NameOver51CharactersIsRefusedAndNothingIsWritten) {
  const std::string icn52 = std::string(Dir) + "\\EEEE\\ABCDEFGH.ICN";
  ASSERT_EQ(icn52.size(), 52u);
  // A valid icon waits at the path of 52 characters. Opening it can therefore fail only because of
  // the length, and a conversion that went through would change its bytes.
  e2e::WriteFile(deep_ / "EEEE" / "ABCDEFGH.ICN", Bytes(RandomPalmtopImage(5)));
  const auto before = Files();
  const e2e::RunResult run =
      Run("SPACE F2 \"ABCDEFGH.ICO\" ENTER F8 " + Backspaces(12) + "\"EEEE\\ABCDEFGH.ICN\" ENTER " +
              drive_.ShotToken("convert.pbm") + " SPACE F2 \"EEEE\\ABCDEFGH.ICN\" ENTER " +
              drive_.ShotToken("open.pbm") + " SPACE " + drive_.ShotToken("after.pbm") + " F10",
          {}, Dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Convert and open must refuse the name with the same notice.
  for (const char* shot : {"convert.pbm", "open.pbm"})
    ExpectNotice(drive_.Shot(shot), "ERROR", NoticeLine(icn52), "File name too long");
  EXPECT_EQ(Files(), before);
  // The Windows icon stays on view: the refused name was not opened.
  ExpectShown(drive_.Shot("after.pbm"), ConvertedBytes(icon_), "ABCDEFGH.ICO", true);
}

}  // namespace
