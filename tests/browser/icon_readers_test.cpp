// The browser's two readers called directly in a session of this process:
// every refusal, its notice, and what a refusal leaves alone.

#include <unistd.h>

#include <gtest/gtest.h>

#include "browser/show.h"
#include "browser/state.h"
#include "looksee_icon_fixture.h"
#include "palmtop/dos.h"

namespace {

using namespace icontest;

// The readers work on the browser's global state, so it is reset before and after each test. Drive
// C is a temporary folder, in which the tests create the files to be read.
class IconReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    looksee::ResetBrowserState();
    ASSERT_TRUE(palmtop::dos::MapDrive(session_.session().drives, 'C', dir_.path().string()));
    // A known name is set as the current icon, so that a refusal which changed it would be
    // noticed.
    looksee::SetPath(looksee::CurrentIcon, "C:\\BEFORE.ICN");
  }
  void TearDown() override { looksee::ResetBrowserState(); }

  // Runs the reader with one key for its notice; the notice's second line,
  // checked against the snapshot taken while it waited.
  void ExpectRefused(const std::function<int()>& reader, const std::string& path,
                     const std::string& message) {
    // Starting from 0 rather than -1 means that a reader which never returned cannot pass for a
    // refusal.
    int result = 0;
    const auto waits = session_.Run("SPACE", [&] { result = reader(); });
    EXPECT_EQ(result, -1);
    // The single SPACE is for the notice; a second notice or a further question would make more
    // waits.
    ASSERT_EQ(waits.size(), 1u) << "one notice, one key";
    const auto ink = browsertest::Ink(waits[0].pixels);
    EXPECT_TRUE(browsertest::TextShows(ink, 180, 80, 0x0A0B, path));
    EXPECT_TRUE(browsertest::TextShows(ink, 180, 100, 0x0A0B, message));
    EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), "C:\\BEFORE.ICN");
    EXPECT_EQ(session_.Overruns(), 0);
  }

  browsertest::ScriptedSession session_;
  e2e::TempDir dir_;
};

// Both readers' tables use this. The size counts only for File; for the other kinds it is 0 and
// unused.
struct Case {
  const char* what;
  const char* name;
  enum { Missing, Directory, File } kind;
  std::size_t size;
  const char* message;
};

TEST_F(IconReadersTest, PalmtopReaderRefusals) {
  // The sizes lie close around the valid 200 and also far from it; 65536 is included because its
  // low 16 bits are 0. The last row has the right size, so only its contents can be refused.
  const Case cases[] = {
      {"missing", "NONE.ICN", Case::Missing, 0, "File does not exist"},
      {"directory", "DIR.ICN", Case::Directory, 0, "File does not exist"},
      {"empty", "E.ICN", Case::File, 0, "Invalid icon file size"},
      {"199 bytes", "S.ICN", Case::File, 199, "Invalid icon file size"},
      {"201 bytes", "L.ICN", Case::File, 201, "Invalid icon file size"},
      {"210 bytes", "M.ICN", Case::File, 210, "Invalid icon file size"},
      {"64 KB", "B.ICN", Case::File, 65536, "Invalid icon file size"},
      {"header of a Windows icon", "W.ICN", Case::File, 200, "Invalid icon file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = std::string("C:\\") + c.name;
    if (c.kind == Case::Directory) std::filesystem::create_directory(dir_ / c.name);
    if (c.kind == Case::File) {
      // Only the last row has size 200. It gets the beginning of a Windows icon, cut from 766
      // bytes, while the others get a Palmtop icon that is cut or padded with zeros.
      std::string bytes =
          c.size == 200 ? Bytes(RandomWindowsPixels(1)) : Bytes(RandomPalmtopImage(1));
      bytes.resize(c.size, '\0');
      e2e::WriteFile(dir_ / c.name, bytes);
    }
    // The reader takes a buffer that it may change, so each case fills a new one.
    looksee::PathBuffer buffer{};
    looksee::SetPath(buffer, path);
    ExpectRefused([&] { return looksee::LoadPalmtopIcon(buffer); }, path, c.message);
  }
}

TEST_F(IconReadersTest, WindowsReaderRefusalsLeaveTheImageAlone) {
  const Case cases[] = {
      {"missing", "NONE.ICO", Case::Missing, 0, "No such file or directory"},
      {"directory", "DIR.ICO", Case::Directory, 0, "No such file or directory"},
      {"empty", "E.ICO", Case::File, 0, "Invalid icon file size"},
      {"765 bytes", "S.ICO", Case::File, 765, "Invalid icon file size"},
      {"767 bytes", "L.ICO", Case::File, 767, "Invalid icon file size"},
      {"776 bytes", "M.ICO", Case::File, 776, "Invalid icon file size"},
      {"64 KB", "B.ICO", Case::File, 65536, "Invalid icon file size"},
      {"cursor", "C.ICO", Case::File, 766, "Invalid icon file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = std::string("C:\\") + c.name;
    if (c.kind == Case::Directory) std::filesystem::create_directory(dir_ / c.name);
    if (c.kind == Case::File) {
      std::string bytes = Bytes(RandomWindowsPixels(2));
      // In the Windows format the word at offset 2 is the type, 1 for an icon and 2 for a cursor.
      // The other bytes stay those of a valid icon, so the type alone causes the refusal.
      if (c.size == 766) bytes[2] = 2;
      bytes.resize(c.size, '\0');
      e2e::WriteFile(dir_ / c.name, bytes);
    }
    // The image starts with random pixels instead of blanks, so even a partly written or cleared
    // result would differ from the copy.
    PalmtopImage image = RandomPalmtopImage(5);
    const PalmtopImage before = image;
    ExpectRefused([&] { return looksee::ConvertWindowsIcon(image, path); }, path, c.message);
    EXPECT_EQ(image, before);
  }
}

TEST_F(IconReadersTest, UnreadableFileCannotBeOpened) {
  // Permissions do not stop root from reading, so the refusal could not be brought about.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  e2e::WriteFile(dir_ / "LOCKED.ICN", Bytes(RandomPalmtopImage(1)));
  std::filesystem::permissions(dir_ / "LOCKED.ICN", std::filesystem::perms::none);
  looksee::PathBuffer buffer{};
  looksee::SetPath(buffer, "C:\\LOCKED.ICN");
  ExpectRefused([&] { return looksee::LoadPalmtopIcon(buffer); }, "C:\\LOCKED.ICN",
                "File does not exist");
}

TEST_F(IconReadersTest, AcceptedIconIsShownAndItsNameTurnsToCapitalsInPlace) {
  std::filesystem::create_directory(dir_ / "icons");
  const PalmtopImage image = RandomPalmtopImage(8);
  e2e::WriteFile(dir_ / "icons" / "calc.icn", Bytes(image));
  looksee::PathBuffer path{};
  looksee::SetPath(path, "C:\\icons\\calc.icn");
  // Success is 0, so the starting value must be something else.
  int result = -1;
  const auto waits = session_.Run("", [&] { result = looksee::LoadPalmtopIcon(path); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(waits.empty()) << "showing an icon asks for nothing";
  // Only the file name turns to capitals; the directory keeps its small letters. The caller's
  // buffer and the current icon both get the new spelling.
  EXPECT_EQ(looksee::PathText(path), "C:\\icons\\CALC.ICN");
  EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), "C:\\icons\\CALC.ICN");
  // The script is empty and no wait was recorded, so the pixels are taken from the session after
  // the reader has returned.
  const auto ink = browsertest::Ink(session_.pixels());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x)
      ASSERT_EQ(ink(30 + x, 100 + y), icons::PalmtopPixel(image, x, y)) << x << ", " << y;
}

}  // namespace
