// Screenshots as other programs read them: every pixel is read back through
// the tests' own reader. The PNG writer is the module beside this test, as it
// is beside the launcher.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "palmtop/screenshot.h"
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

}  // namespace
