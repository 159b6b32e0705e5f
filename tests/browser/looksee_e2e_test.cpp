// LOOKSEE end to end under the headless launcher: the refusal, start-up, the
// frame, menus, help, dialogs, notices, the ways out and the traced calls.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/browser_test.h"
#include "support/e2e.h"

namespace {

using browsertest::Drive;
using browsertest::Ink;
using browsertest::KeyBarShows;
using browsertest::TextShows;

// Runs the program with scripted keys under a headless palmtop launcher and checks its exit
// status, output, call trace and screenshots. Most tests make a Drive and pass it one key string,
// in which a ShotToken marks where a picture is taken; the test then reads that picture back by
// the same name, or reads the trace of the run. The first key after start-up normally goes to the
// about box, so most key strings open with SPACE. F10 in the main loop quits with status 0, while
// a run whose keys end before that is expected to give 124.
constexpr uint16_t F8x8 = 0x0808;
// The high byte is the cell width and the low byte the height, so 0x0A0B is a cell 10 pixels wide
// and 11 high.
constexpr uint16_t F10x11 = 0x0A0B;
constexpr uint16_t F16x12 = 0x100C;
constexpr const char* Refusal = "This program runs only on the HP100LX palmtop.\n";
// These 31 characters leave 49 of the 80 columns for the directory that follows.
constexpr const char* TitleField = " LOOKSEE  MOSAK project 2026   ";
// The key bar when no browse is running: the slots after Browse stay blank. During a browse that
// label turns into Start, and Next and End appear beside it, as browseKeys shows further down.
constexpr const char* MainKeysWithoutConvert =
    " Help   File    Dir   Browse                                Colours  Quit ";

// The line ends are dropped, a final newline adds no empty entry, and empty text gives an empty
// vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the first trace line at or after `from` holding `what`, or -1.
int Find(const std::vector<std::string>& lines, const std::string& what, int from = 0) {
  // A negative start is raised to 0, so a search that begins from an earlier failed result scans
  // the whole trace instead of indexing before its start.
  for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].find(what) != std::string::npos) return i;
  return -1;
}

// The line is padded with spaces to the full 80 columns, so remains of a longer directory shown
// earlier would also fail the match.
void ExpectTitleLine(const e2e::Picture& shot, const std::string& directory) {
  std::string line = TitleField + directory;
  line.resize(80, ' ');  // the 81st character is off the screen
  EXPECT_TRUE(TextShows(Ink(shot), 0, 1, F8x8, line, true)) << directory;
}

// For notices titled ERROR only; one with another title, such as the colours notice, has to be
// checked separately.
void ExpectNotice(const e2e::Picture& shot, const std::string& line1, const std::string& line2) {
  // The title is centred over 45 cells of 10 pixels from x = 100: the 40 cells that ERROR leaves
  // free give 20 on its left, so it starts at 100 + 200 = 300.
  EXPECT_TRUE(TextShows(Ink(shot), 100 + 5 * (45 - 5), 52, F10x11, "ERROR", true));
  EXPECT_TRUE(TextShows(Ink(shot), 180, 80, F10x11, line1));
  EXPECT_TRUE(TextShows(Ink(shot), 180, 100, F10x11, line2));
  EXPECT_TRUE(TextShows(Ink(shot), 180, 120, F10x11, "Press any key to continue."));
}

TEST(LookseeRefusal, OffThePalmtopOnlyTheMessageAndStatusOne) {
  Drive drive;
  // The second argument holds the program's own arguments, the third the launcher's options.
  e2e::RunResult r = drive.Run(drive.ShotToken("pc.pbm"), {}, {"--model", "pc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Refusal);
  std::string trace = drive.Trace();
  EXPECT_EQ(trace.find("INT 5F"), std::string::npos) << "the screen was touched";
  e2e::Picture shot = drive.Shot("pc.pbm");
  // The program may end before the shot is reached, so a missing picture is accepted; one that was
  // taken must be blank over the whole 640 x 200 screen.
  if (!shot.empty()) {
    EXPECT_EQ(shot.CountInk(0, 0, 639, 199), 0);
  }
}

TEST(LookseeRefusal, OutsideAnySession) {
  // The variable is removed through env so that a session inherited from the shell running the
  // tests cannot change the result.
  e2e::RunResult r = e2e::Run({"/usr/bin/env", "-u", "PALMTOP_SESSION", e2e::Bin("looksee")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Refusal);
  EXPECT_EQ(r.err, "");
}

TEST(LookseeStart, AboutBoxFirstThenTheFrame) {
  Drive drive;
  e2e::RunResult r = drive.Run(drive.ShotToken("about.pbm") + " F10 " + drive.ShotToken("main.pbm"),
                               {"C:\\ICONS"});
  // The only F10 is spent on closing the about box. Had it also reached the main loop, the status
  // would be 0.
  EXPECT_EQ(r.status, 124) << "F10 on the about box must not quit";
  e2e::Picture about = drive.Shot("about.pbm");
  ASSERT_FALSE(about.empty());
  auto ink = Ink(about);
  EXPECT_TRUE(TextShows(ink, 200, 40, F16x12, "L O O K S E E"));
  EXPECT_TRUE(TextShows(ink, 190, 60, F10x11, "100LX/200LX Icon browser"));
  EXPECT_TRUE(TextShows(ink, 220, 75, F8x8, "Version 2.0  Feb 1995"));
  EXPECT_TRUE(TextShows(ink, 230, 100, F10x11, "The MOSAK project"));
  EXPECT_TRUE(TextShows(ink, 220, 115, F10x11, "C++20 edition, 2026"));
  EXPECT_TRUE(TextShows(ink, 200, 130, F8x8, "Written for the palmtop"));
  EXPECT_TRUE(TextShows(ink, 200, 155, F8x8, "Press any key to continue .."));
  // Column 142 is inked and 143 is clear, which fixes the inner edge of the border and not just
  // its presence.
  EXPECT_TRUE(about.at(130, 20) && about.at(142, 100) && !about.at(143, 100));  // thick border
  ExpectTitleLine(about, "");  // the directory is not chosen yet

  e2e::Picture main = drive.Shot("main.pbm");
  ASSERT_FALSE(main.empty());
  ExpectTitleLine(main, "C:\\ICONS");
  EXPECT_TRUE(KeyBarShows(Ink(main), MainKeysWithoutConvert));
  // Rows 11 to 189 lie between the title line and the key bar, so this count covers the area where
  // windows are drawn.
  EXPECT_EQ(main.CountInk(0, 11, 639, 189), 0) << "the about box left something behind";
}

TEST(LookseeStart, DefaultDirectory) {
  Drive drive;
  std::filesystem::create_directories(drive.root() / "MY ICONS");
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
    std::string notice;  // second line of a notice before it, if any
  };
  // 3 + 36 characters. The length is also over the 36 that a notice line can hold, so this case
  // exercises the shortening below as well.
  const std::string tooLong = "C:\\" + std::string(36, 'A');  // 39 characters
  const std::vector<Case> cases = {
      {{}, "C:\\BIN", ""},
      {{"C:\\ICONS"}, "C:\\ICONS", ""},
      {{"c:\\icons\\"}, "c:\\icons", ""},
      {{"C:\\MY ICONS"}, "C:\\MY ICONS", ""},
      {{"C:\\"}, "C:", ""},
      {{"C:\\BIN\\LOOKSEE.EXE"}, "C:\\BIN", ""},  // a file: passed over silently
      {{"C:\\NOWHERE"}, "C:\\BIN", "No such file or directory"},
      {{"C:\\ICONS\\"}, "C:\\ICONS", ""},
      {{tooLong}, "C:\\BIN", "Directory name too long"},
      {{"C:\\" + std::string(300, 'B')}, "C:\\BIN", "Directory name too long"},
      {{""}, "C:\\BIN", ""},
      {{"C:\\ICONS", "C:\\BIN"}, "C:\\ICONS", ""},  // only argument 1 counts
  };
  for (const Case& c : cases) {
    // The second SPACE closes the notice if there is one; otherwise it goes to the main loop,
    // which must take no action on it. One key string therefore serves both kinds of case.
    std::string keys =
        "SPACE " + drive.ShotToken("next.pbm") + " SPACE " + drive.ShotToken("main.pbm") + " F10";
    e2e::RunResult r = drive.Run(keys, c.arguments);
    std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(r.status, 0) << label;
    e2e::Picture next = drive.Shot("next.pbm");
    if (c.notice.empty()) {
      ExpectTitleLine(next, c.shown);  // the first key after the about box is the loop's
    } else {
      // A notice line keeps 12 characters, "..." and the last 21.
      const std::string& a = c.arguments[0];
      std::string first = a.size() <= 36 ? a : a.substr(0, 12) + "..." + a.substr(a.size() - 21);
      ExpectNotice(next, first, c.notice);
      // After the notice is closed the title must show the fallback directory, not the rejected
      // argument.
      ExpectTitleLine(drive.Shot("main.pbm"), c.shown);
    }
  }
}

TEST(LookseeStart, ProgramPathWithSlashes) {
  Drive drive;
  // The launcher is called directly here because the path of the program itself is what varies.
  // The default directory comes from that path with the file name cut off, and its forward slash
  // must be kept.
  std::vector<std::string> a = {"--headless",
                                "--drive",
                                "C=" + drive.root().string(),
                                "--keys",
                                "SPACE " + drive.ShotToken("main.pbm") + " F10",
                                "C:/BIN/LOOKSEE.EXE"};
  e2e::RunResult r = e2e::RunPalmtop(a);
  EXPECT_EQ(r.status, 0);
  ExpectTitleLine(drive.Shot("main.pbm"), "C:/BIN");
}

TEST(LookseeExit, EveryWayOutEndsWithStatusZeroAtOnce) {
  Drive drive;
  // The menu opens on File, with Browse, Quit and Help to its right, so two RIGHTs reach Quit,
  // which DOWN or ENTER then carries out. DOWN UP wraps from the first item of File to its last,
  // Exit. The letter keys choose the same entries, and ALT with F opens the menu without the MENU
  // key.
  for (const char* keys : {"SPACE F10", "SPACE MENU RIGHT RIGHT DOWN", "SPACE MENU \"q\"",
                           "SPACE MENU RIGHT RIGHT ENTER ENTER", "SPACE MENU DOWN UP ENTER",
                           "SPACE MENU \"f\" \"x\"", "SPACE ALT \"F\" \"X\""}) {
    e2e::RunResult r = drive.Run(std::string(keys) + " " + drive.ShotToken("end.pbm"));
    EXPECT_EQ(r.status, 0) << keys;
    EXPECT_EQ(r.out, "") << keys;
    // The shot stands after the keys that quit, so a picture can exist only if the program went on
    // reading. A missing picture has width 0.
    EXPECT_EQ(drive.Shot("end.pbm").width, 0) << keys << ": keys were read after the exit";
  }
}

TEST(LookseeTrace, BracketCallsAroundGraphicsMode) {
  Drive drive;
  ASSERT_EQ(drive.Run("SPACE F10").status, 0);
  std::vector<std::string> t = Lines(drive.Trace());
  int graphics = Find(t, "INT 5F AX=0006");
  int start = Find(t, "INT 15 AX=6120");
  int end = Find(t, "INT 15 AX=6160");
  int text = Find(t, "INT 5F AX=0003");
  int identify = Find(t, "INT 15 AX=4DD4");
  // Find gives -1 for a missing call, which would pass the less-than check below, so presence has
  // to be asserted first.
  ASSERT_GE(identify, 0);
  EXPECT_LT(identify, graphics);
  ASSERT_GE(graphics, 0);
  EXPECT_EQ(start, graphics + 4) << "colour, line type and rule come between";
  ASSERT_GT(end, start);
  EXPECT_EQ(text, end + 1);
  // Once text mode is back, no further graphics call may follow.
  EXPECT_EQ(Find(t, "INT 5F", text + 1), -1);
}

TEST(LookseeTrace, StateSentAgainAfterEveryKeyInItsOrder) {
  Drive drive;
  ASSERT_EQ(drive.Run("SPACE F1 ESC F10").status, 0);
  std::vector<std::string> t = Lines(drive.Trace());
  // The patterns AX=0A and AX=09 stop after the high byte, so they check which function is called
  // and leave the value in the low byte open.
  const std::vector<std::string> order = {"INT 5F AX=1000", "INT 5F AX=1100", "INT 5F AX=0A",
                                          "INT 5F AX=09",   "INT 5F AX=0800", "INT 5F AX=0B00",
                                          "INT 5F AX=0D00"};
  int reads = 0;
  // Each pass handles one blocking key read. The state calls must start on the very next trace
  // line, so an extra call in between fails the test too.
  for (int i = Find(t, "INT 16 AX=0000"); i >= 0; i = Find(t, "INT 16 AX=0000", i + 1)) {
    ++reads;
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
      const std::string& line = t[static_cast<std::size_t>(i) + 1 + k];
      EXPECT_NE(line.find(order[k]), std::string::npos) << "after read " << reads << ": " << line;
    }
    // The fill mask goes last, through ES:DI (function 01h).
    EXPECT_NE(t[static_cast<std::size_t>(i) + 7].find("INT 5F AX=0100"), std::string::npos);
  }
  EXPECT_EQ(reads, 4);  // about box, the loop's F1, help window, the loop's F10
}

TEST(LookseeTrace, CursorSequenceBeforeEveryKeyOfATextField) {
  Drive drive;
  ASSERT_EQ(drive.Run("SPACE F2 \"AB\" 0x1E01 BKSP LEFT \"C\" ENTER ESC F10").status, 0);
  std::vector<std::string> t = Lines(drive.Trace());
  int dialog = Find(t, "\"Open file\"");
  ASSERT_GE(dialog, 0);
  // The search is limited to the dialog's lifetime: the F2 read comes before its title is drawn,
  // and the reads for the last ESC and F10 come after its window closes.
  int leave = Find(t, "INT 5F AX=0E00", dialog);  // the dialog's window closes
  ASSERT_GT(leave, dialog);
  int reads = 0;
  for (int i = Find(t, "INT 16 AX=0000", dialog); i >= 0 && i < leave;
       i = Find(t, "INT 16 AX=0000", i + 1)) {
    ++reads;
    // The five cursor calls are looked up at i - 5 to i - 1, so an earlier read would index before
    // the start of the trace.
    ASSERT_GE(i, 5);
    const char* sequence[] = {"INT 10 AX=DC00", "INT 10 AX=DC02 BX=0000 CX=0009", "INT 10 AX=DC04",
                              "INT 10 AX=DC03", "INT 10 AX=DC06"};
    for (int k = 0; k < 5; ++k) {
      const std::string& line = t[static_cast<std::size_t>(i - 5 + k)];
      EXPECT_NE(line.find(sequence[k]), std::string::npos) << "read " << reads << ": " << line;
    }
  }
  // "A", "B", the ignored Ctrl-A, Backspace, Left (leaves and comes back), "C", Enter.
  EXPECT_EQ(reads, 7);
}

TEST(LookseeScreens, MenuBarAndEachPullDown) {
  Drive drive;
  // RIGHT is pressed with a pull-down open, so each step should open the next menu's pull-down.
  // The first ESC closes the pull-down and the second the bar. No key quits, hence the status 124.
  std::string keys = "SPACE MENU " + drive.ShotToken("bar.pbm") + " DOWN " +
                     drive.ShotToken("file.pbm") + " RIGHT " + drive.ShotToken("browse.pbm") +
                     " RIGHT " + drive.ShotToken("quit.pbm") + " RIGHT " +
                     drive.ShotToken("help.pbm") + " ESC ESC " + drive.ShotToken("closed.pbm");
  EXPECT_EQ(drive.Run(keys).status, 124);
  e2e::Picture bar = drive.Shot("bar.pbm");
  EXPECT_TRUE(TextShows(Ink(bar), 10, 14, F10x11, "File", true, 10));
  // The rest of the bar is matched as one string of 10-pixel cells from x = 70; Quit, eight cells
  // in, starts at 150, where it is checked again below.
  EXPECT_TRUE(TextShows(Ink(bar), 70, 14, F10x11, "Browse  Quit  Help ", false, 10));
  EXPECT_EQ(bar.CountInk(1, 40, 300, 180), 0);

  struct Item {
    const char* shot;
    int x;  // the pull-down's text x
    std::vector<std::string> items;
    std::vector<bool> greyed;
  };
  const Item pulls[] = {
      {"file.pbm",
       20,
       {"Select file     F2", "Select dir      F3", "Convert icon    F8", "Colours         F9",
        "Exit           F10"},
       {false, false, true, false, false}},
      {"browse.pbm", 81, {"Start     F4", "Next      F5", "End       F6"}, {false, true, true}},
      {"help.pbm", 221, {"Help      F1", "About"}, {false, false}},
  };
  for (const Item& p : pulls) {
    e2e::Picture shot = drive.Shot(p.shot);
    for (std::size_t j = 0; j < p.items.size(); ++j) {
      int y = 32 + 16 * static_cast<int>(j);
      // The first item is highlighted as soon as a pull-down opens. A greyed item must fail this
      // match, because the half-tone removes part of its glyphs.
      bool shows = TextShows(Ink(shot), p.x, y, F10x11, p.items[j], j == 0, 10);
      EXPECT_EQ(shows, !p.greyed[j]) << p.shot << " " << p.items[j];
      // The failed match alone would also accept an empty row, so the ink count proves that the
      // greyed text is there.
      if (p.greyed[j]) {  // half-tone: about half the glyph pixels remain
        int ink = shot.CountInk(p.x, y, p.x + 10 * static_cast<int>(p.items[j].size()), y + 9);
        EXPECT_GT(ink, 20) << p.items[j];
      }
    }
  }
  e2e::Picture quit = drive.Shot("quit.pbm");
  EXPECT_TRUE(TextShows(Ink(quit), 150, 14, F10x11, "Quit", true, 10));
  // Quit has no items, so moving onto it draws no window, yet the next RIGHT must still open the
  // pull-down of Help.
  EXPECT_EQ(quit.CountInk(0, 35, 639, 185), 0) << "an empty pull-down only for Enter";
  e2e::Picture closed = drive.Shot("closed.pbm");
  EXPECT_EQ(closed.CountInk(0, 11, 639, 189), 0);
  ExpectTitleLine(closed, "C:\\BIN");
}

TEST(LookseeScreens, HelpWindow) {
  Drive drive;
  // Help is opened once by F1 and once through the menu letters. The first of the two closing F10s
  // only closes the second help window; the other quits.
  EXPECT_EQ(drive
                .Run("SPACE F1 " + drive.ShotToken("help.pbm") + " SPACE " +
                     drive.ShotToken("after.pbm") + " MENU \"h\" \"h\" " +
                     drive.ShotToken("menu.pbm") + " F10 F10")
                .status,
            0);
  // Both routes must lead to the same window.
  for (const char* name : {"help.pbm", "menu.pbm"}) {
    e2e::Picture help = drive.Shot(name);
    auto ink = Ink(help);
    EXPECT_TRUE(TextShows(ink, 260, 2, F10x11, "Looksee Help", true)) << name;
    EXPECT_TRUE(
        TextShows(ink, 30, 20, F10x11, "The important menu options and function keys of LOOKSEE:"));
    EXPECT_TRUE(
        TextShows(ink, 30, 40, F8x8,
                  "Select file (F2) - Select an indiv-  Next browse (F5) - Display the next"));
    EXPECT_TRUE(
        TextShows(ink, 30, 166, F8x8,
                  "through the default directory.       The colours can also be reversed."));
  }
  e2e::Picture after = drive.Shot("after.pbm");
  EXPECT_EQ(after.CountInk(0, 11, 639, 189), 0);
}

TEST(LookseeScreens, FileAndDirectoryDialogs) {
  Drive drive;
  // ESC cancels the file dialog, and F9 cancels the directory dialog, where the key bar gives it
  // that meaning in place of Colours.
  std::string keys = "SPACE F2 " + drive.ShotToken("file.pbm") + " ESC F3 " +
                     drive.ShotToken("dir.pbm") + " TAB " + drive.ShotToken("check.pbm") + " F9 " +
                     drive.ShotToken("after.pbm") + " F10";
  EXPECT_EQ(drive.Run(keys, {"C:\\ICONS"}).status, 0);
  e2e::Picture file = drive.Shot("file.pbm");
  auto ink = Ink(file);
  // Centred as in the notices, but over 61 cells from x = 10: 10 + 5 * 52 = 270.
  EXPECT_TRUE(TextShows(ink, 10 + 5 * (61 - 9), 32, F10x11, "Open file", true));
  EXPECT_TRUE(TextShows(ink, 20, 60, F10x11, "Enter file name:"));
  // The field starts 11 pixels after its prompt: 20 + 16 * 10 + 11 = 191. The longer prompt of the
  // directory dialog gives 20 + 21 * 10 + 11 = 241. The file field ends in a backslash, ready for
  // a name, and the directory field does not.
  EXPECT_TRUE(TextShows(ink, 191, 60, F10x11, "C:\\ICONS\\"));
  EXPECT_TRUE(TextShows(ink, 60, 90, F10x11, "Palmtop icons = .ICN suffix, Windows icons = .ICO"));
  EXPECT_TRUE(TextShows(ink, 229, 128, F10x11, "OK"));
  EXPECT_TRUE(TextShows(ink, 361, 128, F10x11, "Cancel"));
  EXPECT_TRUE(KeyBarShows(ink, std::string(61, ' ') + "Cancel   OK"));
  EXPECT_TRUE(file.at(189, 58) && !file.at(190, 58));  // the dotted frame starts at x - 3
  // 191 + 1 + 410 = 602. The frame is dotted, so only some of the 15 pixels in this column are
  // inked and a minimum is asked for; the clear column after it shows that the frame ends there.
  EXPECT_GT(file.CountInk(602, 58, 602, 72), 5);       // and ends at x + 1 + 10 * 41
  EXPECT_EQ(file.CountInk(603, 58, 603, 72), 0);

  e2e::Picture dir = drive.Shot("dir.pbm");
  ink = Ink(dir);
  EXPECT_TRUE(TextShows(ink, 10 + 5 * (61 - 16), 32, F10x11, "Browse directory", true));
  EXPECT_TRUE(TextShows(ink, 20, 60, F10x11, "Enter directory name:"));
  EXPECT_TRUE(TextShows(ink, 241, 60, F10x11, "C:\\ICONS"));
  EXPECT_TRUE(TextShows(ink, 140, 90, F10x11, "View Windows icons (.ICO files)"));
  EXPECT_FALSE(dir.at(127, 94)) << "palmtop icons are viewed: the box starts clear";
  EXPECT_TRUE(TextShows(Ink(drive.Shot("check.pbm")), 140, 90, F10x11,
                        "View Windows icons (.ICO files)", true, 10));
  e2e::Picture after = drive.Shot("after.pbm");
  EXPECT_EQ(after.CountInk(0, 11, 639, 189), 0);
  EXPECT_TRUE(KeyBarShows(Ink(after), MainKeysWithoutConvert));
}

TEST(LookseeScreens, ColoursDialogFieldsInTabOrder) {
  Drive drive;
  std::string keys = "SPACE F9 " + drive.ShotToken("f1.pbm");
  // The 18 options are followed by OK and Cancel, which makes 20 stops; one more TAB must return
  // to the first.
  for (int k = 2; k <= 20; ++k) keys += " TAB " + drive.ShotToken("f" + std::to_string(k) + ".pbm");
  keys += " TAB " + drive.ShotToken("back.pbm") + " ESC " + drive.ShotToken("after.pbm") + " F10";
  EXPECT_EQ(drive.Run(keys).status, 0);
  const char* names[18] = {
      "Black",       "Dark red",     "Dark green", "Brown", "Dark blue",    "Dark purple",
      "Grey blue",   "Light grey",   "Dark grey",  "Red",   "Bright green", "Yellow",
      "Bright blue", "Light purple", "Light blue", "White", "Background",   "Reverse video"};
  // The sixteen colours fill columns of four, 150 pixels apart, with 20 pixels before each label
  // for its check box. Grey blue, k = 6, is in column 1, row 2, so its label is at (190, 80). The
  // last two options share a row of their own below.
  auto labelX = [](int k) { return k < 16 ? 20 + 150 * (k / 4) + 20 : (k == 16 ? 110 : 410); };
  auto labelY = [](int k) { return k < 16 ? 40 + 20 * (k % 4) : 120; };
  for (int shot = 1; shot <= 18; ++shot) {
    e2e::Picture p = drive.Shot("f" + std::to_string(shot) + ".pbm");
    ASSERT_FALSE(p.empty()) << shot;
    if (shot == 1) {
      EXPECT_TRUE(TextShows(Ink(p), 10 + 5 * (61 - 32), 22, F10x11,
                            "Select Colour Conversion Options", true));
      EXPECT_TRUE(p.at(20 + 7, 38 + 6)) << "Black starts checked";
      // The same spot in the box of Dark blue, the top of the second column, must be clear, so the
      // mark is not simply part of every box.
      EXPECT_FALSE(p.at(170 + 7, 38 + 6));
    }
    // All the labels are checked in every shot, so a highlight left on the previous field fails as
    // well as one missing from the current field.
    for (int k = 0; k < 18; ++k) {
      EXPECT_TRUE(TextShows(Ink(p), labelX(k), labelY(k), F10x11, names[k], k == shot - 1, 10))
          << "shot " << shot << ", field " << k + 1;
    }
  }
  e2e::Picture ok = drive.Shot("f19.pbm");
  e2e::Picture cancel = drive.Shot("f20.pbm");
  e2e::Picture back = drive.Shot("back.pbm");
  // These two pixels are inked only while OK or Cancel, respectively, has the focus.
  EXPECT_TRUE(ok.at(204, 144) && !ok.at(354, 144));
  EXPECT_TRUE(!cancel.at(204, 144) && cancel.at(354, 144));
  EXPECT_TRUE(!back.at(204, 144) && !back.at(354, 144));
  EXPECT_TRUE(TextShows(Ink(back), 40, 40, F10x11, "Black", true, 10));
  EXPECT_EQ(drive.Shot("after.pbm").CountInk(0, 11, 639, 189), 0);
}

TEST(LookseeScreens, ColoursAcceptedGiveTheirNotice) {
  Drive drive;
  // The first SPACE turns Black off and F10 accepts; the second SPACE closes the notice. The
  // dialog is then opened again to see that the choice was kept, and F9 cancels it so that the
  // final F10 quits.
  EXPECT_EQ(drive
                .Run("SPACE F9 SPACE F10 " + drive.ShotToken("notice.pbm") + " SPACE F9 " +
                     drive.ShotToken("again.pbm") + " F9 F10")
                .status,
            0);
  e2e::Picture notice = drive.Shot("notice.pbm");
  EXPECT_TRUE(TextShows(Ink(notice), 180, 80, F10x11, "Colour selections recorded"));
  EXPECT_TRUE(notice.at(102, 54)) << "an empty title still has its band";
  // (27, 44) is the pixel at which the tab order test finds the mark of Black, from 20 + 7 and 38
  // + 6.
  EXPECT_FALSE(drive.Shot("again.pbm").at(27, 44)) << "Black was turned off";
}

TEST(LookseeScreens, NoticesOfTheFileDialogs) {
  Drive drive;
  e2e::WriteFile(drive.root() / "ICONS" / "ONE.ICN", std::string(200, '\0'));
  struct Case {
    std::string keys;
    std::string line1;
    std::string line2;
  };
  // Typing adds to the text already in the field, and BKSP deletes from its end: one removes the
  // trailing backslash of the file field, five remove ICONS and leave C:\. In the directory dialog
  // the first ENTER only moves on to the check box and the second accepts, while TAB SPACE ticks
  // the box to look for .ICO files.
  const Case cases[] = {
      {"F2 \"NOPE.ICN\" ENTER", "C:\\ICONS\\NOPE.ICN", "No such file or directory"},
      {"F2 BKSP ENTER", "C:\\ICONS", "Not a file"},
      {"F3 \"\\ONE.ICN\" ENTER ENTER", "C:\\ICONS\\ONE.ICN", "Not a directory"},
      {"F3 BKSP BKSP BKSP BKSP BKSP \"BIN\" ENTER ENTER", "C:\\BIN", "No .ICN files in directory"},
      {"F3 BKSP BKSP BKSP BKSP BKSP \"BIN\" TAB SPACE ENTER", "C:\\BIN",
       "No .ICO files in directory"},
  };
  for (const Case& c : cases) {
    std::string keys = "SPACE " + c.keys + " " + drive.ShotToken("notice.pbm") + " SPACE " +
                       drive.ShotToken("after.pbm") + " F10";
    EXPECT_EQ(drive.Run(keys, {"C:\\ICONS"}).status, 0) << c.keys;
    ExpectNotice(drive.Shot("notice.pbm"), c.line1, c.line2);
    e2e::Picture after = drive.Shot("after.pbm");
    EXPECT_EQ(after.CountInk(0, 11, 639, 189), 0) << c.keys;
  }
}

TEST(LookseeScreens, MenuWithoutMemoryForItsWindows) {
  Drive drive;
  // Room for the bar (80 * 26 + 10 bytes) but for no pull-down and no about box.
  std::string keys =
      "MENU DOWN " + drive.ShotToken("bar.pbm") + " ESC " + drive.ShotToken("closed.pbm") + " F10";
  e2e::RunResult r = drive.Run(keys, {}, {"--heap", "2500"});
  EXPECT_EQ(r.status, 0);
  e2e::Picture bar = drive.Shot("bar.pbm");
  EXPECT_TRUE(TextShows(Ink(bar), 10, 14, F10x11, "File", true, 10));
  // DOWN could not open a pull-down, and nothing of one may be drawn.
  EXPECT_EQ(bar.CountInk(0, 35, 639, 185), 0);
  e2e::Picture closed = drive.Shot("closed.pbm");
  EXPECT_EQ(closed.CountInk(0, 11, 639, 189), 0);
  ExpectTitleLine(closed, "C:\\BIN");
  // Without room for the bar the menu stays closed and the keys reach the loop.
  EXPECT_EQ(drive.Run("MENU DOWN ENTER F10", {}, {"--heap", "1000"}).status, 0);
}

TEST(LookseeEsc, ClosesOneMenuLevelEachThenEndsTheBrowse) {
  Drive drive;
  // The length 8 is needed because the header contains zero bytes, at which a plain C string would
  // end. Its little-endian words are 1, 1, 44 and 32, the last two being width and height; 44
  // pixels round up to 6 bytes a row, and 32 rows make the 192 bytes that follow.
  const std::string icon =
      std::string("\x01\x00\x01\x00\x2C\x00\x20\x00", 8) + std::string(192, '\x55');
  for (const char* name : {"A.ICN", "B.ICN", "C.ICN"})
    e2e::WriteFile(drive.root() / "ICONS" / name, icon);
  // The first ESC closes the pull-down, the second the bar and the third the browse. The fourth
  // has nothing left to close, and the F5 after it must not bring the browse back.
  std::string keys = "SPACE F4 " + drive.ShotToken("browsing.pbm") + " MENU DOWN ESC " +
                     drive.ShotToken("bar.pbm") + " ESC " + drive.ShotToken("closed.pbm") +
                     " ESC " + drive.ShotToken("ended.pbm") + " ESC F5 " +
                     drive.ShotToken("still.pbm") + " F10";
  ASSERT_EQ(drive.Run(keys, {"C:\\ICONS"}).status, 0);
  const std::string browseKeys =
      " Help   File    Dir   Start    Next    End                  Colours  Quit ";
  // Closing the menu must leave the browse as it was, so both pictures have to meet the same
  // checks.
  for (const char* name : {"browsing.pbm", "closed.pbm"}) {
    e2e::Picture p = drive.Shot(name);
    EXPECT_TRUE(TextShows(Ink(p), 5, 170, F8x8, "F5 for next")) << name;
    EXPECT_TRUE(KeyBarShows(Ink(p), browseKeys)) << name;
  }
  e2e::Picture bar = drive.Shot("bar.pbm");  // the pull-down closed, the bar still open
  EXPECT_TRUE(TextShows(Ink(bar), 10, 14, F10x11, "File", true, 10));
  EXPECT_TRUE(TextShows(Ink(bar), 5, 40, F10x11, "A.ICN"));  // not covered by a pull-down
  // Only rows 11 and 12 can be tested for emptiness, since the enlarged view of the icon starts at
  // row 13.
  EXPECT_EQ(drive.Shot("closed.pbm").CountInk(0, 11, 639, 12), 0);
  for (const char* name : {"ended.pbm", "still.pbm"}) {  // Esc reached the loop as 257
    e2e::Picture p = drive.Shot(name);
    // Eleven blanks, the length of the prompt F5 for next, show that it was erased.
    EXPECT_TRUE(TextShows(Ink(p), 5, 170, F8x8, "           ")) << name;
    EXPECT_TRUE(KeyBarShows(Ink(p), MainKeysWithoutConvert)) << name;
  }
}

}  // namespace
