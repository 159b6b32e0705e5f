/*
 * Sets up the drives the saver runs on and works out, in process, the picture and icon its output
 * is compared with. LoadPicture makes the one-bit picture, CutAt cuts the icon from it, and
 * MoveKeys gives the keys that bring the running saver's frame to the same place.
 */
#include "support/saver_drive.h"

#include <algorithm>

#include "icons/picture.h"

namespace savertest {

namespace {

void MakeSmallC(const fs::path& c) {
  fs::create_directories(c / "BIN");
  fs::create_directories(c / "ICONS");
  fs::create_directories(c / "PICTURES");
  fs::copy_file(e2e::Bin("mosak"), c / "BIN" / "MOSAK.EXE");
  e2e::WriteFile(
      c / "BIN" / "MOSAK.CFG",
      "[Settings]\r\nIconPath=C:\\ICONS\r\nMAXCONS=200\r\nIconSaver=D:\\BIN\\ICNSAVER.EXE\r\n");
}

}  // namespace

SaverDrives::SaverDrives(bool demo)
    : ProgramDrives({"icnsaver", "ICNSAVER.EXE"}, demo, {"BIN/MOSAK.EXE", "PICTURES"}, MakeSmallC) {
}

bool Convert(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Run(argv).status == 0;
}

bool LoadPicture(const fs::path& path, SaverPicture& picture, int16_t rule, int16_t threshold) {
  const std::string bytes = e2e::ReadFile(path);
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  // Drops the old picture first, so it is gone even when the file is refused.
  picture = SaverPicture{};
  picture.rule = rule;
  picture.threshold = threshold;
  if (!icons::ReadPicture(data, picture.image).ok()) return false;
  picture.width = picture.image.width;
  picture.height = picture.image.height;
  MakeOneBit(picture);
  return true;
}

// Sets the frame without MoveFrame's bounds and leaves it there.
icons::PalmtopImage CutAt(SaverPicture& picture, int32_t x, int32_t y) {
  picture.frameX = x;
  picture.frameY = y;
  return CutIcon(picture);
}

// For x = 19, two END and three RIGHT; a negative distance gives no keys.
std::string MoveKeys(int32_t x, int32_t y) {
  std::string keys;
  for (int32_t k = 0; k < x / 8; ++k) keys += "END ";
  for (int32_t k = 0; k < x % 8; ++k) keys += "RIGHT ";
  for (int32_t k = 0; k < y / 8; ++k) keys += "PGDN ";
  for (int32_t k = 0; k < y % 8; ++k) keys += "DOWN ";
  return keys;
}

}  // namespace savertest
