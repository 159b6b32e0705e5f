// The saver run alone, as the gallery runs it: the open dialog and its
// list, pictures of every kind cut at an edge, a corner and the middle, the
// view panned over a large picture with the frame and the preview, the
// rules, the names and replacing, and the inputs it refuses with a notice
// and nothing written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "support/saver_drive.h"

namespace {

using namespace savertest;

std::string Repeat(const std::string& key, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += key + " ";
  return out;
}

// Saves the framed part under `name` through the name box.
std::string SaveAs(const std::string& name) {
  return "ENTER \"" + name + "\" ENTER ";
}

class IcnSaverTest : public ::testing::Test {
 protected:
  fs::path Pictures() const { return drives_.c() / "PICTURES"; }
  fs::path Icon(const std::string& name) const { return drives_.c() / "ICONS" / name; }
  icons::PalmtopImage Saved(const std::string& name) const {
    icons::PalmtopImage icon{};
    EXPECT_TRUE(ReadIcon(Icon(name), icon)) << name << " is not a valid icon";
    EXPECT_EQ(fs::file_size(Icon(name)), 200u);
    return icon;
  }
  // A grey picture with shapes, so that every cut differs.
  fs::path GreyPicture(const std::string& name, const std::string& size) {
    const fs::path path = Pictures() / name;
    EXPECT_TRUE(Convert({"-size", size, "gradient:white-black", "-fill", "black", "-draw",
                         "circle 60,40 60,10", "-fill", "white", "-draw", "rectangle 5,5 30,20",
                         "-depth", "8", "-type", "Grayscale", path.string()}));
    return path;
  }

  SaverDrives drives_;
};

TEST_F(IcnSaverTest, AsksForAPictureListingThePicturesFolderAndOpensTheOneChosen) {
  GreyPicture("ROAD.PNG", "120x90");
  GreyPicture("HILL.PNG", "100x80");
  ASSERT_TRUE(
      Convert({"-size", "64x48", "xc:gray40", "BMP3:" + (Pictures() / "BOX.BMP").string()}));
  e2e::WriteFile(Pictures() / "README.TXT", "not listed");
  const e2e::RunResult run =
      drives_.RunSaver(drives_.Shot("dialog.pbm") + " TAB " + drives_.Shot("list.pbm") + " DOWN " +
                       drives_.Shot("down.pbm") + " ENTER " + drives_.Shot("open.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  const e2e::Picture dialog = drives_.Picture("dialog.pbm");
  EXPECT_TRUE(TextShowsAnywhere(dialog, Font10x11, "C:\\PICTURES\\", true))
      << "the field, selected";
  for (const char* name : {"BOX.BMP", "HILL.PNG", "ROAD.PNG"})
    EXPECT_TRUE(TextShowsAnywhere(dialog, Font10x11, name)) << name;
  EXPECT_FALSE(TextShowsAnywhere(dialog, Font10x11, "README.TXT"));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("list.pbm"), Font10x11, "BOX.BMP", true));
  const e2e::Picture down = drives_.Picture("down.pbm");
  EXPECT_TRUE(TextShowsAnywhere(down, Font10x11, "HILL.PNG", true));
  EXPECT_TRUE(TextShowsAnywhere(down, Font10x11, "C:\\PICTURES\\HILL.PNG"));
  EXPECT_TRUE(TextShows(drives_.Picture("open.pbm"), 0, 1, Font8x8,
                        " HILL.PNG 100x80  at 0,0  Auto", true));
}

TEST_F(IcnSaverTest, TheListScrollsToKeepTheChosenPictureInSight) {
  for (int k = 10; k < 22; ++k)
    ASSERT_TRUE(Convert({"-size", "50x40", "xc:gray" + std::to_string(k),
                         (Pictures() / ("PIC" + std::to_string(k) + ".PNG")).string()}));
  const auto before = drives_.Files();
  const e2e::RunResult run =
      drives_.RunSaver("TAB " + Repeat("DOWN", 9) + drives_.Shot("down.pbm") + " END " +
                       drives_.Shot("end.pbm") + " HOME " + drives_.Shot("home.pbm") + " ESC");
  ASSERT_EQ(run.status, 0) << run.err;
  // Seven rows: the tenth name at the bottom row, the first gone by.
  const e2e::Picture down = drives_.Picture("down.pbm");
  EXPECT_TRUE(TextShowsAnywhere(down, Font10x11, "PIC19.PNG", true));
  EXPECT_TRUE(TextShowsAnywhere(down, Font10x11, "PIC13.PNG"));
  EXPECT_FALSE(TextShowsAnywhere(down, Font10x11, "PIC12.PNG"));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("end.pbm"), Font10x11, "PIC21.PNG", true));
  const e2e::Picture home = drives_.Picture("home.pbm");
  EXPECT_TRUE(TextShowsAnywhere(home, Font10x11, "PIC10.PNG", true));
  EXPECT_FALSE(TextShowsAnywhere(home, Font10x11, "PIC17.PNG"));
  EXPECT_EQ(drives_.Files(), before) << "nothing written";
}

TEST_F(IcnSaverTest, TypedPathsAndFoldersOpenFromTheField) {
  fs::create_directories(drives_.c() / "ART" / "DEEP");
  GreyPicture("ROAD.PNG", "120x90");
  fs::copy_file(Pictures() / "ROAD.PNG", drives_.c() / "ART" / "DEEP" / "LAKE.PNG");
  // A folder typed lists that folder; a picture typed opens at once.
  const e2e::RunResult run =
      drives_.RunSaver("\"c:\\art\\deep\" ENTER " + drives_.Shot("folder.pbm") +
                       " \"c:\\pictures\\road.png\" ENTER " + drives_.Shot("open.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("folder.pbm"), Font10x11, "LAKE.PNG"));
  EXPECT_TRUE(TextShows(drives_.Picture("open.pbm"), 0, 1, Font8x8, " ROAD.PNG 120x90", true));
}

// A folder deep enough that its pictures' paths do not fit the field: the
// list still opens them, and the field is emptied rather than cut.
TEST_F(IcnSaverTest, APictureInAFolderTooDeepForTheFieldOpensFromTheList) {
  std::string dos = "C:";
  fs::path host = drives_.c();
  for (const char* part : {"DEEPDIR1", "DEEPDIR2", "DEEPDIR3", "DEEPDIR4", "DEEPDIR5", "DEEPDIR6",
                           "DEEPDIR7", "DEEP"}) {
    dos += std::string("\\") + part;
    host /= part;
  }
  fs::create_directories(host);
  GreyPicture("ROAD.PNG", "120x90");
  fs::copy_file(Pictures() / "ROAD.PNG", host / "LONGNAME.PNG");
  ASSERT_GE(dos.size() + 1 + 12, 80u);
  const e2e::RunResult run =
      drives_.RunSaver("\"" + dos + "\" ENTER TAB " + drives_.Shot("chosen.pbm") + " ENTER " +
                       drives_.Shot("open.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  const e2e::Picture chosen = drives_.Picture("chosen.pbm");
  EXPECT_TRUE(TextShowsAnywhere(chosen, Font10x11, "LONGNAME.PNG", true));
  EXPECT_FALSE(TextShowsAnywhere(chosen, Font10x11, "C:\\DEEPDIR1"));
  EXPECT_TRUE(TextShows(drives_.Picture("open.pbm"), 0, 1, Font8x8,
                        " LONGNAME.PNG 120x90  at 0,0  Auto", true));
}

// Every kind of picture read, cut at the left edge, the bottom right corner
// and the middle in one run.
TEST_F(IcnSaverTest, PicturesOfEveryKindAreCutAtAnEdgeACornerAndTheMiddle) {
  // A 640 x 200 screenshot of the palmtop itself: the gallery with one icon.
  e2e::WriteFile(Icon("SUN.ICN"), editortest::Bytes(editortest::RandomPicture(3)));
  const e2e::RunResult shot = drives_.RunGallery(drives_.Shot("gallery.pbm") + " F10");
  ASSERT_EQ(shot.status, 0) << shot.err;
  fs::copy_file(drives_.root() / "gallery.pbm", Pictures() / "SHOT.PBM");
  GreyPicture("GREY.PNG", "150x100");
  const std::string art = (Pictures() / "GREY.PNG").string();
  ASSERT_TRUE(Convert(
      {art, "-colors", "8", "-type", "Palette", "PNG8:" + (Pictures() / "PAL.PNG").string()}));
  ASSERT_TRUE(Convert({"-size", "90x70", "xc:none", "-fill", "rgba(200,30,30,1)", "-draw",
                       "circle 45,35 45,5", "-fill", "rgba(0,0,255,0.3)", "-draw",
                       "rectangle 0,0 89,15", (Pictures() / "ALPHA.PNG").string()}));
  ASSERT_TRUE(Convert({art, "-rotate", "90", "-fill", "red", "-draw", "circle 30,30 30,10",
                       "BMP3:" + (Pictures() / "COLOUR.BMP").string()}));

  struct Case {
    const char* file;
    const char* what;
  };
  const Case cases[] = {{"GREY.PNG", "grey PNG"},
                        {"PAL.PNG", "palette PNG"},
                        {"ALPHA.PNG", "PNG with alpha"},
                        {"COLOUR.BMP", "24-bit BMP"},
                        {"SHOT.PBM", "640 x 200 screenshot"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaverPicture picture;
    ASSERT_TRUE(LoadPicture(Pictures() / c.file, picture));
    const int32_t right = picture.width - 44, bottom = picture.height - 32;
    const int32_t middleX = right / 2, middleY = bottom / 2;
    for (const char* name : {"EDGE.ICN", "CORNER.ICN", "MIDDLE.ICN"}) fs::remove(Icon(name));
    ASSERT_GT(right, 0);
    ASSERT_GT(bottom, 0);
    const e2e::RunResult run = drives_.RunSaver(
        MoveKeys(0, middleY) + SaveAs("edge") + Repeat("END", 90) + Repeat("PGDN", 30) +
            SaveAs("corner") + Repeat("HOME", 90) + Repeat("PGUP", 30) +
            MoveKeys(middleX, middleY) + SaveAs("middle") + drives_.Shot("middle.pbm") + " F10",
        {std::string("C:\\PICTURES\\") + c.file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Saved("EDGE.ICN"), CutAt(picture, 0, middleY));
    EXPECT_EQ(Saved("CORNER.ICN"), CutAt(picture, right, bottom));
    const icons::PalmtopImage middle = CutAt(picture, middleX, middleY);
    EXPECT_EQ(Saved("MIDDLE.ICN"), middle);
    EXPECT_TRUE(TextShows(drives_.Picture("middle.pbm"), 0, 1, Font8x8,
                          " Saved C:\\ICONS\\MIDDLE.ICN", true));
  }
}

// The view of a picture larger than the screen, panned to the frame; the
// framed part shows unchanged inside the frame's two inverted lines, and at
// actual size in a corner the frame is not over.
TEST_F(IcnSaverTest, ALargePictureIsPannedToTheFrameAndThePreviewAvoidsIt) {
  const fs::path path = GreyPicture("WIDE.PNG", "800x300");
  SaverPicture picture;
  ASSERT_TRUE(LoadPicture(path, picture));
  // From the bottom right corner, 3 left and 2 up: the frame at (753, 266),
  // the view panned by (160, 120), so the frame's pixels start at screen
  // (593, 156) and the bottom right corner is taken.
  const e2e::RunResult run =
      drives_.RunSaver(Repeat("0x7400", 100) + Repeat("0x9100", 40) + "LEFT LEFT LEFT UP UP " +
                           drives_.Shot("corner.pbm") + " F10",
                       {"C:\\PICTURES\\WIDE.PNG"});
  ASSERT_EQ(run.status, 0) << run.err;
  const e2e::Picture shot = drives_.Picture("corner.pbm");
  const icons::PalmtopImage framed = CutAt(picture, 753, 266);
  const int left = 593, top = 156;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) {
      ASSERT_EQ(shot.at(left + x, top + y), icons::PalmtopPixel(framed, x, y))
          << "framed pixel " << x << ", " << y;
      ASSERT_EQ(shot.at(584 + 4 + x, 14 + 4 + y), icons::PalmtopPixel(framed, x, y))
          << "preview pixel " << x << ", " << y;
    }
  // The frame's lines invert what they cover: next to the frame, the view
  // shows the picture inverted, two pixels deep.
  for (int m = 1; m <= 2; ++m)
    for (int x = 0; x < 44; x += 7)
      EXPECT_NE(shot.at(left + x, top - m), InkAt(picture, 753 + x, 266 - m)) << x << ", " << m;
  // Outside the frame, as the one-bit picture is.
  EXPECT_EQ(shot.at(100, 100), InkAt(picture, 260, 210));
  EXPECT_TRUE(TextShows(shot, 0, 1, Font8x8, " WIDE.PNG 800x300  at 753,266  Auto", true));
}

TEST_F(IcnSaverTest, EightPixelStepsRulesAndTheThresholdByTheirKeys) {
  const fs::path path = GreyPicture("ROAD.PNG", "200x120");
  struct Case {
    const char* what;
    std::string keys;
    int32_t x, y;
    int16_t rule, threshold;
    const char* title;
  };
  const Case cases[] = {
      {"ctrl arrows", "0x7400 0x7400 0x9100 0x7300 0x8D00 0x9100", 8, 8, RuleLook, 128,
       " ROAD.PNG 200x120  at 8,8  Auto"},
      {"alt arrows", "0x9D00 0xA000 0xA000 0x9800", 8, 8, RuleLook, 128, nullptr},
      {"home end pgup pgdn", "END END HOME PGDN PGDN PGUP RIGHT", 9, 8, RuleLook, 128, nullptr},
      {"threshold", "F4", 0, 0, RuleThreshold, 128, " ROAD.PNG 200x120  at 0,0  Threshold 128"},
      {"darker", "F4 F5 F5", 0, 0, RuleThreshold, 160, " ROAD.PNG 200x120  at 0,0  Threshold 160"},
      {"lighter", "F4 F6", 0, 0, RuleThreshold, 112, nullptr},
      {"no threshold in the default rule", "F5 F5", 0, 0, RuleLook, 128, nullptr},
      {"on to the dither", "F4 F5 F4", 0, 0, RuleDiffusion, 128,
       " ROAD.PNG 200x120  at 0,0  Dither"},
      {"no threshold in the dither", "F4 F4 F6", 0, 0, RuleDiffusion, 128, nullptr},
      {"back to the default rule", "F4 F4 F4", 0, 0, RuleLook, 128,
       " ROAD.PNG 200x120  at 0,0  Auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Icon("CUT.ICN"));
    const e2e::RunResult run =
        drives_.RunSaver(c.keys + " " + drives_.Shot("moved.pbm") + " " + SaveAs("cut") + " F10",
                         {"C:\\PICTURES\\ROAD.PNG"});
    ASSERT_EQ(run.status, 0) << run.err;
    SaverPicture picture;
    ASSERT_TRUE(LoadPicture(path, picture, c.rule, c.threshold));
    EXPECT_EQ(Saved("CUT.ICN"), CutAt(picture, c.x, c.y));
    if (c.title != nullptr) {
      EXPECT_TRUE(TextShows(drives_.Picture("moved.pbm"), 0, 1, Font8x8, c.title, true));
    }
  }
}

// The threshold rule gives what ImageMagick's threshold gives a grey picture.
TEST_F(IcnSaverTest, TheThresholdCutsWhatAPeersThresholdMakes) {
  GreyPicture("ROAD.PNG", "200x120");
  const fs::path peer = drives_.root() / "peer.pbm";
  ASSERT_TRUE(Convert({(Pictures() / "ROAD.PNG").string(), "-threshold", "50%", peer.string()}));
  const e2e::RunResult run = drives_.RunSaver("F4 " + MoveKeys(70, 40) + SaveAs("peer") + " F10",
                                              {"C:\\PICTURES\\ROAD.PNG"});
  ASSERT_EQ(run.status, 0) << run.err;
  SaverPicture picture;
  ASSERT_TRUE(LoadPicture(peer, picture));
  EXPECT_EQ(Saved("PEER.ICN"), CutAt(picture, 70, 40));
}

TEST_F(IcnSaverTest, NamesAreProposedInTurnAndAnExistingOneIsReplacedOnlyWhenAsked) {
  const fs::path path = GreyPicture("ROAD.PNG", "200x120");
  SaverPicture picture;
  ASSERT_TRUE(LoadPicture(path, picture));
  const e2e::RunResult run = drives_.RunSaver(
      "ENTER " + drives_.Shot("first.pbm") + " ENTER RIGHT ENTER " + drives_.Shot("second.pbm") +
          " \"icon0001\" ENTER " + drives_.Shot("replace.pbm") + " F6 " + SaveAs("icon0001") +
          " F3 RIGHT " + SaveAs("toolongname") + drives_.Shot("bad.pbm") + " ENTER " +
          drives_.Shot("pre.pbm") + " F1 " + drives_.Shot("help.pbm") + " SPACE " +
          drives_.Shot("back.pbm") + " ESC",
      {"C:\\PICTURES\\ROAD.PNG"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("first.pbm"), Font10x11, "ICON0001", true));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("first.pbm"), Font10x11, "Into C:\\ICONS\\"));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("second.pbm"), Font10x11, "ICON0002", true));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("replace.pbm"), Font10x11,
                                "Replace C:\\ICONS\\ICON0001.ICN ?", true) ||
              TextShowsAnywhere(drives_.Picture("replace.pbm"), Font10x11,
                                "Replace C:\\ICONS\\ICON0001.ICN ?"));
  // No kept the first cut; Yes put the second one over it.
  EXPECT_EQ(Saved("ICON0001.ICN"), CutAt(picture, 1, 0));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("bad.pbm"), Font10x11,
                                "Not a DOS file name (8 letters, .ICN)"));
  EXPECT_FALSE(fs::exists(Icon("TOOLONGNAME.ICN")));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("help.pbm"), Font10x11,
                                "Arrows ......... Move the frame by one pixel"));
  EXPECT_EQ(drives_.Picture("back.pbm"), drives_.Picture("pre.pbm")) << "help leaves no trace";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(drives_.c() / "ICONS"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ICON0001.ICN"})) << "no temporary file is left";
}

// An IconPath directory deep enough that a proposed name just fits DOS's
// 79 characters: it is written there; one character more is refused whole.
TEST_F(IcnSaverTest, ADeepIconDirectoryTakesNamesUpToTheLimitAndRefusesLongerOnes) {
  // 66 characters, so that "\ABCDEFGH.ICN" makes exactly 79.
  std::string dos = "C:";
  fs::path host = drives_.c();
  for (const char* part :
       {"DEEPDIR1", "DEEPDIR2", "DEEPDIR3", "DEEPDIR4", "DEEPDIR5", "DEEPDIR6", "DEEP", "DEEP"}) {
    dos += std::string("\\") + part;
    host /= part;
  }
  ASSERT_EQ(dos.size(), 66u);
  fs::create_directories(host);
  e2e::WriteFile(drives_.c() / "BIN" / "MOSAK.CFG", "[Settings]\r\nIconPath=" + dos + "\r\n");
  GreyPicture("ROAD.PNG", "120x90");
  const e2e::RunResult run =
      drives_.RunSaver("ENTER " + drives_.Shot("box.pbm") + " \"abcdefgh\" ENTER " +
                           SaveAs("abcdefghi") + drives_.Shot("long.pbm") + " ENTER F10",
                       {"C:\\PICTURES\\ROAD.PNG"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(host / "ABCDEFGH.ICN"));
  EXPECT_EQ(std::distance(fs::directory_iterator(host), fs::directory_iterator()), 1);
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("long.pbm"), Font10x11,
                                "Name too long for DOS (79 characters)"));
  // The box names the directory by its end, where it differs from others.
  const std::string directory = dos + "\\";
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("box.pbm"), Font10x11,
                                "Into ..." + directory.substr(directory.size() - 49)));
}

// Under a heap that holds one picture but not two, opening the next picture
// gives the first one's memory back first; one that does not fit alone is
// refused and the open picture stays.
TEST_F(IcnSaverTest, TheNextPictureTakesTheMemoryOfTheOneItReplaces) {
  GreyPicture("ROAD.PNG", "200x120");  // 120,000 bytes held
  GreyPicture("HILL.PNG", "200x120");
  GreyPicture("HUGE.PNG", "300x200");  // 300,000
  const e2e::RunResult run =
      drives_.RunSaver("F3 \"c:\\pictures\\hill.png\" ENTER " + drives_.Shot("hill.pbm") +
                           " F3 \"c:\\pictures\\huge.png\" ENTER " + drives_.Shot("huge.pbm") +
                           " ENTER ESC " + SaveAs("kept") + " F10",
                       {"C:\\PICTURES\\ROAD.PNG"}, {"--heap", "200000"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(TextShows(drives_.Picture("hill.pbm"), 0, 1, Font8x8, " HILL.PNG 200x120", true));
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("huge.pbm"), Font10x11,
                                "Not enough memory for this picture"));
  SaverPicture hill;
  ASSERT_TRUE(LoadPicture(Pictures() / "HILL.PNG", hill));
  EXPECT_EQ(Saved("KEPT.ICN"), CutAt(hill, 0, 0));
}

// Each bad input: its notice, and not a byte written on either drive.
TEST_F(IcnSaverTest, BadInputsGetANoticeAndNothingIsWritten) {
  GreyPicture("ROAD.PNG", "200x120");
  GreyPicture("HUGE.PNG", "600x400");
  e2e::WriteFile(Pictures() / "NOTES.PNG", "These are notes, not a picture.\r\n");
  const std::string png = e2e::ReadFile(Pictures() / "ROAD.PNG");
  e2e::WriteFile(Pictures() / "CUT.PNG", png.substr(0, png.size() / 2));
  e2e::WriteFile(Pictures() / "EMPTY.BMP", "");
  struct Case {
    const char* what;
    std::string argument;
    std::string keys;  // up to the notice
    std::string notice;
    std::vector<std::string> options;
    bool readOnly;
  };
  const Case cases[] = {
      {"not a picture", "C:\\PICTURES\\NOTES.PNG", "", "Not a PNG, BMP or PBM picture", {}, false},
      {"an empty file", "C:\\PICTURES\\EMPTY.BMP", "", "Not a PNG, BMP or PBM picture", {}, false},
      {"a cut PNG", "C:\\PICTURES\\CUT.PNG", "", "", {}, false},
      {"no such file", "C:\\PICTURES\\NONE.PNG", "", "File does not exist", {}, false},
      {"too large for the heap",
       "C:\\PICTURES\\HUGE.PNG",
       "",
       "Not enough memory for this picture",
       {"--heap", "600000"},
       false},
      {"a read-only target",
       "C:\\PICTURES\\ROAD.PNG",
       "ENTER ENTER",
       "Could not create file",
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readOnly) ::chmod((drives_.c() / "ICONS").c_str(), 0555);
    const auto before = drives_.Files();
    const e2e::RunResult run = drives_.RunSaver(
        c.keys + " " + drives_.Shot("notice.pbm") + " ENTER ESC ESC F10", {c.argument}, c.options);
    ::chmod((drives_.c() / "ICONS").c_str(), 0755);
    ASSERT_EQ(run.status, 0) << run.err;
    const e2e::Picture notice = drives_.Picture("notice.pbm");
    EXPECT_TRUE(TextShowsAnywhere(notice, Font10x11, "ERROR", true) ||
                TextShowsAnywhere(notice, Font10x11, "ERROR"));
    if (!c.notice.empty()) {
      EXPECT_TRUE(TextShowsAnywhere(notice, Font10x11, c.notice));
    }
    EXPECT_EQ(drives_.Files(), before);
  }
}

// Outside the palmtop (no graphics service) it ends at once, as the gallery
// does, with nothing drawn or written.
TEST_F(IcnSaverTest, WithoutTheGraphicsServiceItEndsWithTheKitsMessage) {
  const auto before = drives_.Files();
  const e2e::RunResult run = drives_.RunSaver("", {}, {"--no-cgagraph"});
  // The launcher makes the service resident through CGAGRAPH; a CGAGRAPH
  // naming nothing leaves it away.
  ::setenv("CGAGRAPH", "Z:\\NONE", 1);
  const e2e::RunResult away = drives_.RunSaver("", {}, {"--no-cgagraph"});
  ::unsetenv("CGAGRAPH");
  EXPECT_EQ(run.status, 124) << "the loader made the service resident: " << run.err;
  EXPECT_EQ(away.status, 1);
  EXPECT_NE(away.err.find("Init failed - CGAGRAPH not loaded ?"), std::string::npos) << away.err;
  EXPECT_EQ(drives_.Files(), before);
}

}  // namespace
