// LOOKSEE showing one icon file: the name line, the kind label, the enlarged
// view and the actual-size view agree with the file's pixels; each refusal
// of the two readers shows its notice and leaves the screen as it was.

#include <gtest/gtest.h>

#include "looksee_icon_fixture.h"

namespace {

using browsertest::Drive;
using namespace icontest;

// Each run hands the program C:\ICONS as its argument, and Icons() is the same folder on the host,
// so a file written there before Run is one the program can open.
class ShowIconTest : public ::testing::Test {
 protected:
  std::filesystem::path Icons() const { return drive_.root() / "ICONS"; }
  e2e::RunResult Run(const std::string& keys) { return drive_.Run(keys, {"C:\\ICONS"}); }
  Drive drive_;
};

TEST_F(ShowIconTest, PalmtopIconShowsItsPixelsInBothViews) {
  // A palmtop icon file is 200 bytes: 8 of header, then 32 rows of 6. A row's 48 bits exceed the
  // 44 columns by four, the low half of its byte 5.
  PalmtopImage image = RandomPalmtopImage(1);
  // Bits beyond column 43 are in the file but never on the screen.
  for (int y = 0; y < 32; ++y) image[8 + 6 * static_cast<std::size_t>(y) + 5] |= 0x0F;
  e2e::WriteFile(Icons() / "calc.icn", Bytes(image));
  const e2e::RunResult run = Run(OpenKeys("calc.icn") + drive_.ShotToken("shown.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(drive_.Shot("shown.pbm"), image, "CALC.ICN", false);
}

TEST_F(ShowIconTest, WindowsIconShowsItsConversionInBothViews) {
  // The expected picture is the fixture's conversion of the same pixels; the last argument of
  // ExpectShown is true for a Windows icon and false for a palmtop one.
  const WindowsPixels pixels = RandomWindowsPixels(2);
  e2e::WriteFile(Icons() / "paint.ico", Bytes(pixels));
  const e2e::RunResult run = Run(OpenKeys("paint.ico") + drive_.ShotToken("shown.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(drive_.Shot("shown.pbm"), Converted(pixels), "PAINT.ICO", true);
}

TEST_F(ShowIconTest, ShorterNameReplacesALongerOneAndAllClearAndAllSetShow) {
  PalmtopImage clear = icons::BlankPalmtopImage();
  PalmtopImage full = icons::BlankPalmtopImage();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) icons::SetPalmtopPixel(full, x, y, true);
  e2e::WriteFile(Icons() / "LONGNAME.ICN", Bytes(full));
  e2e::WriteFile(Icons() / "A.ICN", Bytes(clear));
  // Both icons are opened in one run, the full one first, so pixels it left behind would show in
  // the clear one, as would the last seven characters of LONGNAME.ICN after A.ICN.
  const e2e::RunResult run = Run(OpenKeys("LONGNAME.ICN") + drive_.ShotToken("full.pbm") +
                                 " F2 \"A.ICN\" ENTER " + drive_.ShotToken("clear.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(drive_.Shot("full.pbm"), full, "LONGNAME.ICN", false);
  ExpectShown(drive_.Shot("clear.pbm"), clear, "A.ICN", false);
}

// DOS takes "/" as a separator too: the name line shows the file's name,
// not the path before it.
TEST_F(ShowIconTest, NameLineShowsTheNameOfAPathWithSlashes) {
  const WindowsPixels pixels = RandomWindowsPixels(3);
  e2e::WriteFile(Icons() / "paint.ico", Bytes(pixels));
  // Nine backspaces, one for each character of the folder the prompt already holds; without them
  // the full path would be typed behind it.
  const std::string clear = "BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP ";  // "C:\ICONS\"
  const e2e::RunResult run = Run("SPACE F2 " + clear + "\"C:/ICONS/paint.ico\" ENTER " +
                                 drive_.ShotToken("shown.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(drive_.Shot("shown.pbm"), Converted(pixels), "PAINT.ICO", true);
}

struct Refusal {
  const char* what;
  const char* name;
  std::string bytes;
  const char* message;
};

// Works both ways: a smaller size drops bytes off the end, a larger one adds zeros. The argument
// is a copy, so the caller's bytes stay whole.
std::string Cut(std::string bytes, std::size_t size) {
  bytes.resize(size, '\0');
  return bytes;
}

TEST_F(ShowIconTest, EachRefusalShowsItsNoticeAndKeepsTheIconOnView) {
  const PalmtopImage good = RandomPalmtopImage(3);
  const std::string icn = Bytes(good);
  const std::string ico = Bytes(RandomWindowsPixels(4));
  // The three altered files keep their right size, so it is the header that gets them refused,
  // with the other message. In an .ICO the word at offset 2 is the type, 1 for an icon and 2 for a
  // cursor, and bytes 6 and 7 are the first image's width and height.
  std::string cursor = ico;
  cursor[2] = 2;
  std::string wideIcn = icn;
  wideIcn[4] = 40;
  std::string smallIco = ico;
  smallIco[6] = 16;
  smallIco[7] = 16;
  // The extension picks the reader: WIN.ICN holds a good Windows icon, but its 766 bytes are not
  // the 200 an .ICN must have.
  const Refusal refusals[] = {
      {"empty .ICN", "EMPTY.ICN", "", "Invalid icon file size"},
      {"199 bytes", "SHORT.ICN", Cut(icn, 199), "Invalid icon file size"},
      {"201 bytes", "LONG.ICN", Cut(icn, 201), "Invalid icon file size"},
      {"64 KB .ICN", "BIG.ICN", Cut(icn, 65536), "Invalid icon file size"},
      {"width 40", "WIDE.ICN", wideIcn, "Invalid icon file"},
      {"a Windows icon named .ICN", "WIN.ICN", ico, "Invalid icon file size"},
      {"empty .ICO", "EMPTY.ICO", "", "Invalid icon file size"},
      {"765 bytes", "SHORT.ICO", Cut(ico, 765), "Invalid icon file size"},
      {"767 bytes", "LONG.ICO", Cut(ico, 767), "Invalid icon file size"},
      {"64 KB .ICO", "BIG.ICO", Cut(ico, 65536), "Invalid icon file size"},
      {"cursor", "CURSOR.ICO", cursor, "Invalid icon file"},
      {"16 x 16", "SMALL.ICO", smallIco, "Invalid icon file"},
  };
  e2e::WriteFile(Icons() / "GOOD.ICN", icn);
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    e2e::WriteFile(Icons() / r.name, r.bytes);
    // The good icon is opened first, so the second shot, after SPACE has closed the notice, can
    // show that the refused file changed nothing on view.
    const e2e::RunResult run =
        Run(OpenKeys("GOOD.ICN") + "F2 \"" + r.name + "\" ENTER " + drive_.ShotToken("notice.pbm") +
            " SPACE " + drive_.ShotToken("after.pbm") + " F10");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectNotice(drive_.Shot("notice.pbm"), "ERROR", std::string("C:\\ICONS\\") + r.name,
                 r.message);
    ExpectShown(drive_.Shot("after.pbm"), good, "GOOD.ICN", false);
    std::filesystem::remove(Icons() / r.name);
  }
}

}  // namespace
