// Screenshots as other programs read them: every pixel is read back through
// the tests' own reader. The PNG writer is the module beside this test, as it
// is beside the launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "launcher/screenshot.h"
#include "support/e2e.h"

namespace {

using palmtop::Framebuffer;

Framebuffer Pattern(const std::string& kind) {
  Framebuffer fb{};
  std::mt19937 random(7);
  for (std::size_t i = 0; i < fb.size(); ++i) {
    if (kind == "ink")
      fb[i] = 0xFF;
    else if (kind == "checker")
      fb[i] = (i / palmtop::ScreenStride) % 2 == 0 ? 0xAA : 0x55;
    else if (kind == "noise")
      fb[i] = static_cast<uint8_t>(random());
    else if (kind == "runs")  // runs of every length, across row ends
      fb[i] = (i / 37 + i / 300) % 3 == 0 ? 0x00 : (i % 7 == 0 ? 0x81 : 0xFF);
  }
  return fb;
}

TEST(Screenshot, EveryPixelReadsBackFromPngAndPbm) {
  e2e::TempDir tmp;
  for (const char* kind : {"blank", "ink", "checker", "noise", "runs"}) {
    const Framebuffer fb = Pattern(kind);
    for (const char* suffix : {".png", ".pbm"}) {
      SCOPED_TRACE(std::string(kind) + suffix);
      const std::string file = (tmp / (std::string(kind) + suffix)).string();
      std::string error;
      ASSERT_TRUE(palmtop::WriteScreenshot(file, fb, error)) << error;
      e2e::Picture p = e2e::ReadPicture(file);
      ASSERT_EQ(p.width, palmtop::ScreenWidth);
      ASSERT_EQ(p.height, palmtop::ScreenHeight);
      int wrong = 0;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) wrong += p.at(x, y) != palmtop::PixelAt(fb, x, y);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Screenshot, AnUnwritableFileSaysWhy) {
  std::string error;
  EXPECT_FALSE(palmtop::WriteScreenshot("/nonexistent/dir/a.png", Framebuffer{}, error));
  EXPECT_NE(error.find("cannot write screenshot /nonexistent/dir/a.png"), std::string::npos)
      << error;
  EXPECT_FALSE(palmtop::WriteScreenshot("a.gif", Framebuffer{}, error));
}

// A screenshot replaces the previous one whole, as that file was: its mode,
// the file a symbolic link names (the link stays), nothing left beside it.
TEST(Screenshot, AReplacedScreenshotKeepsItsModeAndItsLink) {
  e2e::TempDir tmp;
  for (const char* suffix : {".png", ".pbm"}) {
    SCOPED_TRACE(suffix);
    const std::filesystem::path file = tmp / (std::string("old") + suffix);
    const std::filesystem::path link = tmp / (std::string("link") + suffix);
    e2e::WriteFile(file, "previous");
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(file.filename(), link);
    std::string error;
    ASSERT_TRUE(palmtop::WriteScreenshot(link.string(), Pattern("checker"), error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(e2e::ReadPicture(file).width, palmtop::ScreenWidth);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
    files += !entry.is_symlink();
  EXPECT_EQ(files, 2u) << "a temporary was left";
}

}  // namespace
