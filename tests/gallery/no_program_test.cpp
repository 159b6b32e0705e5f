// F7, F8 and the editor's keys when no program runs: the key does nothing,
// so icons deleted on the PC since the last scan stay listed and drawn until
// a program runs or F5 rescans.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery/gallery.h"
#include "gallery/launch.h"
#include "gallery_session.h"
#include "kit/config/config.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"
#include "platform/heap.h"

namespace {

namespace fs = std::filesystem;
using gallerytest::GallerySession;
using kittest::SameScreen;

class NoProgram : public GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    ASSERT_EQ(KitStart(1), 1);
  }
  // Five icons in C:\A, listed and drawn, with these tool settings.
  void Start(const std::string& tools) {
    Icons("A", 5);
    Write("BIN/MOSAK.CFG", "[Settings]\nIconPath=C:\\A\nMAXCONS=200\n" + tools);
    FreeConfig();
    LoadConfig("C:\\BIN\\MOSAK.EXE");
    MaxIcons = ConfigInt("Settings", "MAXCONS", 0);
    ScanIcons();
    DrawGrid();
  }
};

struct Case {
  const char* what;
  const char* tools;
  int key;
  bool shortHeap;
};

TEST_F(NoProgram, AKeyThatStartsNothingKeepsTheListAndTheScreen) {
  const Case cases[] = {
      {"F7, the browser missing", "IconBrowse=C:\\BIN\\NOPE.EXE\n", KeyF7, false},
      {"F7, no browser configured", "BrowsePath=C:\\A\n", KeyF7, false},
      {"F8, no saver configured", "", KeyF8, false},
      {"F8, the saver a directory", "IconSaver=C:\\BIN\n", KeyF8, false},
      {"F2, the default editor on an unmapped drive", "", KeyF2, false},
      {"Enter, the editor missing", "IconEdit=C:\\BIN\\NOPE.EXE\n", KeyEnter, false},
      {"F7, no room for the screen copy", "IconBrowse=C:\\BIN\\MOSAK.CFG\n", KeyF7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGallery();
    Start(c.tools);
    ASSERT_EQ(IconCount, 5);
    CursorIndex = 3;
    for (const auto& icon : fs::directory_iterator(drive() / "A")) fs::remove(icon.path());
    const auto before = screen().pixels;
    if (c.shortHeap)
      session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + ScreenSaveBytes - 1);
    DispatchKey(c.key);
    session().heapLimit = -1;
    EXPECT_EQ(IconCount, 5) << "not rescanned";
    EXPECT_EQ(CursorIndex, 3);
    EXPECT_TRUE(SameScreen(screen().pixels, before)) << "not redrawn";
  }
}

}  // namespace
