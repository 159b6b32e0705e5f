// icn2png --sheet beyond one picture's size: pages of at most 16,000 pixels
// each way, the same cells as one sheet would hold, and memory that stays
// that of a row of cells however large the pages.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli/picture.h"
#include "icons/palmtop_icon.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // its shadow memory is address space too
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

icons::PalmtopImage RandomIcon(unsigned seed) {
  std::mt19937 random(seed);
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  for (std::size_t i = icons::PalmtopHeaderBytes; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(random());
  return icons::WritePalmtopIcon(image);
}

// A PNG's size from its header.
std::pair<int, int> PngSize(const fs::path& path) {
  const std::string bytes = e2e::ReadFile(path);
  if (bytes.size() < 24) return {0, 0};
  auto word = [&](std::size_t at) {
    int n = 0;
    for (std::size_t i = 0; i < 4; ++i) n = n * 256 + static_cast<uint8_t>(bytes[at + i]);
    return n;
  };
  return {word(16), word(20)};
}

class SheetPagesTest : public ::testing::Test {
 protected:
  // `count` icons I0000.ICN ... in "icons", in the order the palmtop lists them.
  std::vector<cli::SheetIcon> MakeIcons(int count) {
    std::vector<cli::SheetIcon> made;
    fs::create_directory(dir_ / "icons");
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "I%04d.ICN", i);
      const icons::PalmtopImage image = RandomIcon(static_cast<unsigned>(i));
      e2e::WriteFile(dir_ / "icons" / name, std::string(image.begin(), image.end()));
      made.push_back({name, image});
    }
    return made;
  }
  e2e::RunResult Sheet(std::vector<std::string> args) {
    args.insert(args.begin(), {e2e::Bin("icn2png"), "--sheet", (dir_ / "out.png").string()});
    args.push_back((dir_ / "icons").string());
    return e2e::Run(args);
  }
  e2e::TempDir dir_;
};

TEST_F(SheetPagesTest, FurtherPagesHoldWhatOnePictureCannot) {
  const std::vector<cli::SheetIcon> icons = MakeIcons(321);
  const e2e::RunResult run = Sheet({"--columns", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 319 rows of 50 pixels and the last rule fit in 16,000; the rest go on.
  const int perPage = (cli::SheetSideLimit - 1) / cli::SheetCellHeight;
  ASSERT_EQ(perPage, 319);
  const std::vector<std::pair<fs::path, std::span<const cli::SheetIcon>>> pages = {
      {dir_ / "out.png", std::span(icons).first(319)},
      {dir_ / "out-2.png", std::span(icons).subspan(319)}};
  for (const auto& [path, on] : pages) {
    SCOPED_TRACE(path.string());
    const e2e::Picture page = e2e::ReadPicture(path);
    const cli::Bitmap expected = cli::ContactSheet(on, 1, 1);
    ASSERT_EQ(page.width, expected.width);
    ASSERT_EQ(page.height, expected.height);
    EXPECT_LE(page.height, cli::SheetSideLimit);
    EXPECT_TRUE(page.ink == expected.ink);
  }
  EXPECT_FALSE(fs::exists(dir_ / "out-3.png"));
}

TEST_F(SheetPagesTest, LargeScalesNarrowTheDefaultColumnsAndRefuseAskedOnesThatDoNotFit) {
  MakeIcons(13);
  const e2e::RunResult run = Sheet({"--scale", "64", "-v"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Three cells across and four rows down fit at 64: 13 icons take 5 rows.
  EXPECT_EQ(PngSize(dir_ / "out.png"), std::pair((3 * 76 + 1) * 64, (4 * 50 + 1) * 64));
  EXPECT_EQ(PngSize(dir_ / "out-2.png"), std::pair((1 * 76 + 1) * 64, (1 * 50 + 1) * 64));
  const std::string icons = (dir_ / "icons").string();
  EXPECT_EQ(run.err, "icn2png: " + icons + " -> " + (dir_ / "out.png").string() + "\n" +
                         "icn2png: " + icons + " -> " + (dir_ / "out-2.png").string() + "\n");

  fs::remove(dir_ / "out.png");
  fs::remove(dir_ / "out-2.png");
  const e2e::TreeFiles before = e2e::FilesUnder(dir_.path());
  const e2e::RunResult wide = Sheet({"--scale", "64", "--columns", "11"});
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.err, "icn2png: " + (dir_ / "out.png").string() +
                          ": --columns 11 at --scale 64 is wider than 16000 pixels: at most 3 "
                          "columns fit\n");
  const e2e::RunResult standard =
      e2e::Run({e2e::Bin("icn2png"), "--sheet", "-", "--scale", "64", icons});
  EXPECT_EQ(standard.status, 1);
  EXPECT_EQ(standard.out, "");
  EXPECT_NE(standard.err.find("the sheet takes 2 pages"), std::string::npos) << standard.err;
  EXPECT_EQ(e2e::FilesUnder(dir_.path()), before);
}

// The sheet that once took 5.9 GB: 300 icons at scale 64, under an address
// space limit far below what one picture of them would need.
TEST_F(SheetPagesTest, MemoryStaysThatOfARowOfCells) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  MakeIcons(300);
  const std::string program = e2e::Bin("icn2png");
  const std::string out = (dir_ / "out.png").string(), icons = (dir_ / "icons").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{256u << 20, 256u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execl(program.c_str(), program.c_str(), "--sheet", out.c_str(), "--scale", "64",
            icons.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Twelve icons a page: 25 pages, each within the limit.
  for (int page = 1; page <= 25; ++page) {
    const fs::path path =
        page == 1 ? dir_ / "out.png" : dir_ / ("out-" + std::to_string(page) + ".png");
    const auto [width, height] = PngSize(path);
    EXPECT_EQ(width, (3 * 76 + 1) * 64) << path;
    EXPECT_EQ(height, (4 * 50 + 1) * 64) << path;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out-26.png"));
}

}  // namespace
