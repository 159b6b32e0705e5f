// The demo icon generator: every art file becomes a 766-byte icon whose
// pixels are the art's, and bad art is refused by name.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <vector>

#include "icons/windows_icon.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

// Both tests run the built icogen program as a user would and judge it by its exit status, its
// error text and the files it leaves.
class IcogenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(e2e::Bin("icogen"))) GTEST_SKIP() << "icogen is not built in this tree";
  }
  e2e::TempDir work_;
};

TEST_F(IcogenTest, EveryArtFileBecomesAnIconWithItsPixels) {
  const fs::path art = e2e::SourceDir() / "tools" / "icogen" / "art";
  const e2e::RunResult run = e2e::Run({e2e::Bin("icogen"), art.string(), work_.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  int icons_made = 0;
  for (const auto& entry : fs::directory_iterator(art)) {
    std::string stem = entry.path().stem().string();
    // The generator writes upper-case names, so the expected name is built the same way. The cast
    // to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const fs::path icon = work_ / (stem + ".ICO");
    ASSERT_TRUE(fs::exists(icon)) << icon;
    const std::string bytes = e2e::ReadFile(icon);
    ASSERT_EQ(bytes.size(), icons::WindowsIconSize) << icon;
    // With every colour selected, exactly the opaque pixels turn black.
    icons::ConversionOptions all;
    for (auto& colour : all.colours) colour.selected = 1;
    icons::PalmtopImage image{};
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    ASSERT_TRUE(icons::ConvertWindowsIcon(data, all, image).ok()) << icon;
    const std::string text = e2e::ReadFile(entry.path());
    // An art row is 32 characters and a newline, hence the step of 33: pixel (5, 2) is character
    // 71. The 6 added to x skips the palmtop image's left margin.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(icons::PalmtopPixel(image, x + 6, y),
                  text[static_cast<std::size_t>(y * 33 + x)] != '.')
            << icon.filename() << " (" << x << ", " << y << ")";
    ++icons_made;
  }
  // Without a lower limit, an empty art directory would pass with nothing checked.
  EXPECT_GE(icons_made, 12);
}

TEST_F(IcogenTest, RefusesArtOfTheWrongShapeByName) {
  const fs::path art = work_ / "art";
  fs::create_directories(art);
  std::string good;
  // Even rows are all transparent and odd rows all colour F, 33 * 32 = 1056 characters in total.
  for (int y = 0; y < 32; ++y) good += std::string(32, y % 2 ? 'F' : '.') + "\n";
  e2e::WriteFile(art / "good.txt", good);
  // Each bad file breaks one rule: 31 rows instead of 32, a first row of 33 characters, and a
  // letter that is no hexadecimal digit in a file of the right size.
  e2e::WriteFile(art / "short.txt", good.substr(0, 33 * 31));
  e2e::WriteFile(art / "wide.txt", "0" + good);
  e2e::WriteFile(art / "odd.txt", "G" + good.substr(1));
  const fs::path out = work_ / "out";
  const e2e::RunResult run = e2e::Run({e2e::Bin("icogen"), art.string(), out.string()});
  // Bad art makes the run fail as a whole, yet the good file beside it must still be converted.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::exists(out / "GOOD.ICO"));
  for (const char* bad : {"short", "wide", "odd"}) {
    EXPECT_NE(run.err.find(std::string(bad) + ".txt"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out / (std::string(bad) + ".ICO"))) << bad;
  }
}

}  // namespace
