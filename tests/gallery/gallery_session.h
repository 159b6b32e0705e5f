#pragma once
// The gallery's logic in the test's own process, on a session of its own:
// drive C: with MOSAK.CFG and icon directories that each test writes, and the
// gallery's globals back at their start values.

#include <string>
#include <vector>

#include "gallery/grid.h"
#include "gallery/scan.h"
#include "gallery/state.h"
#include "kit/dialogs/dialogs.h"
#include "kit/kit_session.h"

namespace gallerytest {

// A 200-byte palmtop icon whose pixels tell `number` apart: row 1 + n % 30
// is solid and the rest is a pattern of n.
inline std::string Icon(int number) {
  std::string bytes = {1, 0, 1, 0, 44, 0, 32, 0};
  for (int y = 0; y < 32; ++y)
    for (int b = 0; b < 6; ++b) {
      uint8_t byte = static_cast<uint8_t>((number * 37 + y * 11 + b * 5) & 0xFF);
      if (y == 1 + number % 30) byte = 0xFF;
      if (b == 5) byte &= 0xF0;
      bytes.push_back(static_cast<char>(byte));
    }
  return bytes;
}

// "I007.ICN": the name Icons() gives icon 7 (numbers from 1000 take four digits).
inline std::string IconFile(int number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "I" + digits + ".ICN";
}

class GallerySession : public kittest::KitSession {
 protected:
  void SetUp() override {
    KitSession::SetUp();
    ResetGallery();
  }
  void TearDown() override {
    ResetGallery();
    KitSession::TearDown();
  }
  static void ResetGallery() {
    ResetDialogsState();
    ResetGalleryState();
  }
  void Config(const std::string& iconPath, int maxIcons = 200) {
    Write("BIN/MOSAK.CFG",
          "[Settings]\nIconPath=" + iconPath + "\nMAXCONS=" + std::to_string(maxIcons) + "\n");
    FreeConfig();
    LoadConfig("C:\\BIN\\MOSAK.EXE");
    MaxIcons = ConfiguredIconLimit();
  }
  // Icons I000.ICN ... in `folder`, each drawn as Icon(first + i).
  void Icons(const std::string& folder, int count, int first = 0) {
    for (int i = 0; i < count; ++i) {
      Write(folder + "/" + IconFile(first + i), Icon(first + i));
    }
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> paths;
    for (int16_t i = 0; i < IconCount; ++i) paths.push_back(IconList[static_cast<std::size_t>(i)]);
    return paths;
  }
  // The icon drawn in grid cell `cell` equals `icon`, and the rest of the
  // cell is blank (its two-pixel border included, unless `framed`).
  ::testing::AssertionResult CellShows(int cell, const std::string* icon, bool framed = false) {
    const int left = GridLeft + CellWidth * (cell % GridColumns);
    const int top = GridTop + CellHeight * (cell / GridColumns);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) {
        bool expected = false;
        const bool ring = x < 2 || y < 2 || x >= CellWidth - 2 || y >= CellHeight - 2;
        const int ix = x - IconInsetX, iy = y - IconInsetY;
        if (icon != nullptr && ix >= 0 && ix < 44 && iy >= 0 && iy < 32)
          expected =
              (static_cast<uint8_t>((*icon)[static_cast<std::size_t>(8 + iy * 6 + ix / 8)]) >>
               (7 - ix % 8)) &
              1;
        if (framed && ring) expected = true;
        if (Pixel(left + x, top + y) != expected)
          return ::testing::AssertionFailure()
                 << "cell " << cell << " pixel (" << x << "," << y << ") is " << !expected;
      }
    return ::testing::AssertionSuccess();
  }
};

}  // namespace gallerytest
