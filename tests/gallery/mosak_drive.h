#pragma once
// End-to-end runs of the built MOSAK under the headless launcher, each on a
// drive C: of its own in a temporary folder, and the expected pictures of
// the bars drawn straight by the virtual palmtop's graphics service.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "palmtop/graphics.h"
#include "palmtop/screen.h"
#include "support/e2e.h"

namespace mosaktest {

namespace fs = std::filesystem;

constexpr const char* Clock = "2026-12-23T15:07:09";
constexpr const char* Program = "C:\\BIN\\MOSAK.EXE";

class MosakDrive {
 public:
  MosakDrive() {
    fs::create_directories(c() / "BIN");
    fs::create_symlink(e2e::Bin("mosak"), c() / "BIN" / "MOSAK.EXE");
  }
  fs::path c() const { return temp_ / "C"; }
  const fs::path& temp() const { return temp_.path(); }

  void Write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = c() / relative;
    fs::create_directories(path.parent_path());
    e2e::WriteFile(path, bytes);
  }
  void Config(const std::string& settings) const { Write("BIN/MOSAK.CFG", settings); }
  // A settings file with the date format at offset 12 and the time format at 14.
  void Setup(int date, int time, std::size_t size = 32) const {
    std::string bytes(size, '\0');
    if (size > 12) bytes[12] = static_cast<char>(date);
    if (size > 14) bytes[14] = static_cast<char>(time);
    Write("_DAT/SETUP.ENV", bytes);
  }

  std::string ShotToken(const std::string& name) const { return "shot:" + (temp_ / name).string(); }
  e2e::Picture Shot(const std::string& name) const { return e2e::ReadPicture(temp_ / name); }

  // Runs MOSAK headless with the key script; the screen at the end (or when
  // the keys ran out) goes to "end.pbm".
  e2e::RunResult Run(const std::string& keys, std::vector<std::string> options = {},
                     const std::string& clock = Clock) const {
    std::vector<std::string> args = {
        "--headless", "--clock",           clock,
        "--drive",    "C=" + c().string(), "--keys",
        keys,         "--screenshot",      (temp_ / "end.pbm").string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Program);
    return e2e::RunPalmtop(args);
  }

 private:
  e2e::TempDir temp_;
};

// The service's own drawing of the top bar and of the function-key bar.
class Bars {
 public:
  Bars() {
    palmtop::GfxSetMode(screen_, palmtop::ModeGraphics);
    Font(0x0808);
  }
  Bars& Top(std::string_view left, std::string_view right) {
    palmtop::GfxSetColour(screen_, 1);
    palmtop::GfxSetRule(screen_, 0);
    palmtop::GfxMoveTo(screen_, 0, 0);
    palmtop::GfxBox(screen_, 639, 9, 1);
    palmtop::GfxSetColour(screen_, 0);
    palmtop::GfxSetRule(screen_, 8);
    Text(0, 1, left);
    Text(static_cast<int16_t>(638 - 8 * static_cast<int>(right.size())), 1, right);
    return *this;
  }
  Bars& Labels(const std::array<const char*, 10>& labels) {
    constexpr int16_t left[] = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};
    palmtop::GfxSetColour(screen_, 1);
    for (int i = 0; i < 10; ++i) {
      palmtop::GfxSetRule(screen_, 0);
      palmtop::GfxMoveTo(screen_, left[i], 190);
      palmtop::GfxBox(screen_, static_cast<int16_t>(left[i] + 57), 199, 1);
      palmtop::GfxSetRule(screen_, 3);
      if (labels[static_cast<std::size_t>(i)] == nullptr) continue;
      const std::string_view label = labels[static_cast<std::size_t>(i)];
      Text(static_cast<int16_t>(left[i] + (57 - 8 * static_cast<int>(label.size())) / 2), 191,
           label);
    }
    return *this;
  }
  bool at(int x, int y) const { return palmtop::PixelAt(screen_.pixels, x, y); }

 private:
  void Font(uint16_t id) {
    const uint32_t address = palmtop::GfxFontAddress(id);
    palmtop::GfxSelectFont(screen_, static_cast<uint16_t>(address >> 16),
                           static_cast<uint16_t>(address & 0xFFFF));
  }
  void Text(int16_t x, int16_t y, std::string_view text) {
    palmtop::GfxWriteText(
        screen_, x, y,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  palmtop::Screen screen_;
};

inline constexpr std::array<const char*, 10> GalleryLabels = {
    "Help", "New", "Edit", "Delete", "Rescan", "Locate", "Browse", "Icnsver", nullptr, "Quit"};

// Rows y1 to y2 of the screenshot are those of the expected drawing.
inline ::testing::AssertionResult SameRows(const e2e::Picture& shot, const Bars& expected, int y1,
                                           int y2) {
  if (shot.empty()) return ::testing::AssertionFailure() << "no screenshot";
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < 640; ++x)
      if (shot.at(x, y) != expected.at(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") differs:\n"
                                             << shot.Art(0, y1, 200, y2);
  return ::testing::AssertionSuccess();
}

// The icon in grid cell `cell` of the screenshot is `icon` and the rest of
// the cell is blank, but for the cursor's two-pixel frame when `framed`.
inline ::testing::AssertionResult CellShows(const e2e::Picture& shot, int cell,
                                            const std::string* icon, bool framed = false) {
  if (shot.empty()) return ::testing::AssertionFailure() << "no screenshot";
  const int left = 2 + 58 * (cell % 11);
  const int top = 12 + 44 * (cell / 11);
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 58; ++x) {
      const int ix = x - 7, iy = y - 6;
      bool expected = false;
      if (icon != nullptr && ix >= 0 && ix < 44 && iy >= 0 && iy < 32)
        expected = (static_cast<uint8_t>((*icon)[static_cast<std::size_t>(8 + iy * 6 + ix / 8)]) >>
                    (7 - ix % 8)) &
                   1;
      if (framed && (x < 2 || y < 2 || x >= 56 || y >= 42)) expected = true;
      if (shot.at(left + x, top + y) != expected)
        return ::testing::AssertionFailure()
               << "cell " << cell << " pixel (" << x << "," << y << "):\n"
               << shot.Art(left, top, left + 57, top + 43);
    }
  return ::testing::AssertionSuccess();
}

}  // namespace mosaktest
