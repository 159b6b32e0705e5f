// Launching outside tools in the test's own process, for everything that
// must not start a program: missing and unrunnable programs, names no file
// can have, and a heap too small for the screen-save block. Each leaves the
// screen and the heap as they were; the trace shows what was tried.

#include "gallery/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gallery_session.h"
#include "kit/windows/ui_session.h"
#include "platform/heap.h"

namespace {

namespace fs = std::filesystem;
using kittest::SameScreen;

// One trace file for the whole test program: the platform opens it once, so
// it is emptied between tests, never replaced, and removed at the end.
const std::string& TracePath() {
  static const std::string path =
      (fs::temp_directory_path() / ("launch_test_trace." + std::to_string(getpid()))).string();
  // Registered once the path exists, so it runs before the path goes.
  static const bool removed = std::atexit([] {
                                std::error_code ignored;
                                fs::remove(TracePath(), ignored);
                              }) == 0;
  (void)removed;
  return path;
}

class Launch : public gallerytest::GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    std::snprintf(session().traceFile.data(), session().traceFile.size(), "%s",
                  TracePath().c_str());
    session().launcher = 0x3FFFFFFF;
    ASSERT_EQ(KitStart(1), 1);
    Icons("ICONS", 3);
    Write("BIN/TOOL.EXE", "not a program");
    fs::permissions(drive() / "BIN/TOOL.EXE", fs::perms::owner_exec, fs::perm_options::remove);
    fs::create_directories(drive() / "BIN/DIR.EXE");
  }
  // The configuration with these lines under [Settings], the icons scanned
  // and drawn, and the trace emptied.
  void Settings(const std::string& lines) {
    Write("BIN/MOSAK.CFG", "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=50\n" + lines);
    FreeConfig();
    LoadConfig("C:\\BIN\\MOSAK.EXE");
    MaxIcons = ConfigInt("Settings", "MAXCONS", 0);
    ScanIcons();
    DrawGrid();
    std::ofstream(TracePath(), std::ios::trunc);
  }
  std::string Trace() {
    std::ifstream in(TracePath());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

struct BadCase {
  const char* what;
  const char* settings;
  bool (*run)();
  bool tried;  // an exec was attempted (and failed): the loop rescans
};

bool Edit() {
  return RunEditor(0);
}
bool New() {
  return RunEditor(1);
}

TEST_F(Launch, AProgramThatCannotRunLeavesEverythingAsItWas) {
  const BadCase cases[] = {
      {"editor missing", "IconEdit=C:\\BIN\\NONE.EXE\n", Edit, false},
      {"default editor on an unmapped drive", "", New, false},
      {"editor named without its extension", "IconEdit=C:\\BIN\\TOOL\n", Edit, false},
      {"editor a directory", "IconEdit=C:\\BIN\\DIR.EXE\n", Edit, false},
      {"editor without the run bit", "IconEdit=C:\\BIN\\TOOL.EXE\n", Edit, true},
      {"a name with an argument in it", "IconEdit=C:\\BIN\\TOOL.EXE C:\\X\n", Edit, false},
      {"shell characters", "IconEdit=C:\\BIN\\TOOL.EXE;touch C:\\X\n", New, false},
      {"more shell characters", "IconEdit=$(touch x)|C:\\BIN\\TOOL.EXE&\n", New, false},
      {"an empty name", "IconEdit=\n", New, false},
      {"no browser configured", "BrowsePath=C:\\ICONS\n", RunBrowser, false},
      {"browser missing", "IconBrowse=C:\\BIN\\LOOKSEE.EXE\n", RunBrowser, false},
      {"no saver configured", "", RunSaver, false},
      {"saver a directory", "IconSaver=C:\\BIN\\DIR.EXE\n", RunSaver, false},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(c.settings);
    const auto before = screen().pixels;
    const std::size_t heap = platform::HeapInUse();
    EXPECT_EQ(c.run(), c.tried);
    EXPECT_TRUE(SameScreen(screen().pixels, before));
    EXPECT_EQ(platform::HeapInUse(), heap);
    const std::string trace = Trace();
    EXPECT_EQ(trace.find("DOS exec") != std::string::npos, c.tried) << trace;
    EXPECT_EQ(trace.find("-> 0\n", trace.find("DOS exec")), std::string::npos);
    EXPECT_FALSE(fs::exists(drive() / "X"));
  }
}

TEST_F(Launch, AHundredPressesOfAMissingBrowserLeakNothing) {
  Settings("IconBrowse=C:\\BIN\\LOOKSEE.EXE\nBrowsePath=C:\\ICONS\n");
  const std::size_t heap = platform::HeapInUse();
  for (int i = 0; i < 100; ++i) RunBrowser();
  EXPECT_EQ(platform::HeapInUse(), heap);
}

TEST_F(Launch, WithoutRoomForTheScreenSaveBlockTheKeyDoesNothing) {
  Settings(
      "IconEdit=C:\\BIN\\TOOL.EXE\nIconBrowse=C:\\BIN\\TOOL.EXE\nIconSaver=C:\\BIN\\TOOL.EXE\n");
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + ScreenSaveBytes - 1);
  const auto before = screen().pixels;
  RunEditor(0);
  RunEditor(1);
  RunBrowser();
  RunSaver();
  EXPECT_TRUE(SameScreen(screen().pixels, before));
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("TOOL.EXE"), std::string::npos) << "not even looked for:\n" << trace;
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + ScreenSaveBytes);
  RunSaver();
  EXPECT_NE(Trace().find("DOS exec \"C:\\BIN\\TOOL.EXE\""), std::string::npos) << Trace();
}

TEST(SplitAtBlanks, PiecesAsADosCommandLineSplitsThem) {
  EXPECT_EQ(SplitAtBlanks("C:\\WINICONS"), std::vector<std::string>{"C:\\WINICONS"});
  EXPECT_EQ(SplitAtBlanks("  C:\\MY ICONS\t-x  "),
            (std::vector<std::string>{"C:\\MY", "ICONS", "-x"}));
  EXPECT_TRUE(SplitAtBlanks("").empty());
  EXPECT_TRUE(SplitAtBlanks(" \t ").empty());
  EXPECT_EQ(SplitAtBlanks("'a b'"), (std::vector<std::string>{"'a", "b'"})) << "no quoting";
}

}  // namespace
