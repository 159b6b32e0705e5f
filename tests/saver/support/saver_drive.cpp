/*
 * Lays out drives C: and D: in a temporary folder, runs programs from them under the headless
 * launcher with a script of keys, and reads back the screenshots and files they leave. RunSaver
 * and RunGallery both go through Launch. A screenshot takes two steps: Shot's text goes into the
 * keys, and Picture reads the same name after the run. LoadPicture and CutAt work out in process,
 * with the saver's own model, the icon a test compares with the saved one.
 */
#include "support/saver_drive.h"

#include <algorithm>

#include "icons/picture.h"

namespace savertest {

SaverDrives::SaverDrives(bool demo) {
  const fs::path demoC = e2e::BuildDir() / "demo" / "C";
  // The demo drive is used just when both its program and its pictures exist; otherwise the small
  // drive is built, and usesDemo() tells a test which one it got.
  if (demo && fs::exists(demoC / "BIN" / "MOSAK.EXE") && fs::exists(demoC / "PICTURES")) {
    e2e::CopyTree(demoC, c());
    demo_ = true;
  } else {
    fs::create_directories(c() / "BIN");
    fs::create_directories(c() / "ICONS");
    fs::create_directories(c() / "PICTURES");
    fs::copy_file(e2e::Bin("mosak"), c() / "BIN" / "MOSAK.EXE");
    e2e::WriteFile(
        c() / "BIN" / "MOSAK.CFG",
        "[Settings]\r\nIconPath=C:\\ICONS\r\nMAXCONS=200\r\nIconSaver=D:\\BIN\\ICNSAVER.EXE\r\n");
  }
  // A fresh copy of the program built now, whatever the demo drive holds.
  fs::create_directories(d() / "BIN");
  fs::copy_file(e2e::Bin("icnsaver"), d() / "BIN" / "ICNSAVER.EXE",
                fs::copy_options::overwrite_existing);
}

e2e::RunResult SaverDrives::Launch(const std::string& keys, const std::vector<std::string>& program,
                                   const std::vector<std::string>& options) {
  // The fixed clock gives each run the same time. The launcher's options come first and the DOS
  // program with its arguments last.
  std::vector<std::string> args = {"--headless",
                                   "--clock",
                                   "2026-12-23T10:00:00",
                                   "--drive",
                                   "C=" + c().string(),
                                   "--drive",
                                   "D=" + d().string(),
                                   "--keys",
                                   keys};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), program.begin(), program.end());
  return e2e::RunPalmtop(args);
}

e2e::RunResult SaverDrives::RunSaver(const std::string& keys, const std::vector<std::string>& args,
                                     const std::vector<std::string>& options) {
  std::vector<std::string> program = {"D:\\BIN\\ICNSAVER.EXE"};
  program.insert(program.end(), args.begin(), args.end());
  return Launch(keys, program, options);
}

e2e::RunResult SaverDrives::RunGallery(const std::string& keys) {
  return Launch(keys, {"C:\\BIN\\MOSAK.EXE"});
}

std::string SaverDrives::Shot(const std::string& name) const {
  return "shot:" + (tmp_ / name).string();
}

e2e::Picture SaverDrives::Picture(const std::string& name) const {
  return e2e::ReadPicture(tmp_ / name);
}

std::vector<std::pair<std::string, std::string>> SaverDrives::Files() const {
  e2e::TreeFiles files;
  // Names are relative to the folder above both drives, so they start with C or D and cannot
  // clash.
  for (const fs::path& root : {c(), d()}) e2e::AddTreeFiles(root, tmp_.path(), files);
  return files;
}

bool Convert(const std::vector<std::string>& args) {
  // A full path is needed because Run starts programs without searching PATH.
  std::vector<std::string> argv = {"/usr/bin/convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Run(argv).status == 0;
}

bool LoadPicture(const fs::path& path, SaverPicture& picture, int16_t rule, int16_t threshold) {
  const std::string bytes = e2e::ReadFile(path);
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  // Starts from a fresh picture so no frame position is left from an earlier use. Rule and
  // threshold must be in place before MakeOneBit reads them.
  picture = SaverPicture{};
  picture.rule = rule;
  picture.threshold = threshold;
  if (!icons::ReadPicture(data, picture.image).ok()) return false;
  picture.width = picture.image.width;
  picture.height = picture.image.height;
  MakeOneBit(picture);
  return true;
}

icons::PalmtopImage CutAt(SaverPicture& picture, int32_t x, int32_t y) {
  // Sets the frame directly, without MoveFrame's limits, and leaves it there in the caller's
  // picture.
  picture.frameX = x;
  picture.frameY = y;
  return CutIcon(picture);
}

std::string MoveKeys(int32_t x, int32_t y) {
  std::string keys;
  // For x = 19 this gives END twice and RIGHT three times.
  for (int32_t k = 0; k < x / 8; ++k) keys += "END ";
  for (int32_t k = 0; k < x % 8; ++k) keys += "RIGHT ";
  for (int32_t k = 0; k < y / 8; ++k) keys += "PGDN ";
  for (int32_t k = 0; k < y % 8; ++k) keys += "DOWN ";
  return keys;
}

}  // namespace savertest
