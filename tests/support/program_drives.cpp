/*
 * Sets up C: and D: as folders in one temporary directory and starts programs on them through the
 * launcher. Both public run methods go through Launch, which maps the same two folders with the
 * same clock, so a later run finds the files an earlier one left. Shot and Picture name the same
 * host file, so a run whose keys hold the token must come before the picture is read.
 */
#include "support/program_drives.h"

#include <algorithm>

namespace e2e {

namespace fs = std::filesystem;

ProgramDrives::ProgramDrives(Program program, bool demo, const std::vector<std::string>& demoNeeds,
                             const std::function<void(const fs::path&)>& makeSmallC)
    : programPath_("D:\\BIN\\" + program.dosName) {
  const fs::path demoC = BuildDir() / "demo" / "C";
  // A demo drive lacking even one needed path counts as absent, and the test gets its own small C:
  // instead.
  const bool demoThere = std::all_of(demoNeeds.begin(), demoNeeds.end(),
                                     [&](const std::string& p) { return fs::exists(demoC / p); });
  if (demo && demoThere) {
    CopyTree(demoC, c());
    demo_ = true;
  } else {
    fs::create_directories(c());
    makeSmallC(c());
  }
  // A fresh copy of the program built now, whatever the demo drive holds.
  fs::create_directories(d() / "BIN");
  fs::copy_file(Bin(program.binary), d() / "BIN" / program.dosName,
                fs::copy_options::overwrite_existing);
}

RunResult ProgramDrives::Launch(const std::string& keys, const std::vector<std::string>& program,
                                const std::vector<std::string>& options) {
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
  return RunPalmtop(args);
}

RunResult ProgramDrives::RunProgram(const std::string& keys, const std::vector<std::string>& args,
                                    const std::vector<std::string>& options) {
  std::vector<std::string> program = {programPath_};
  program.insert(program.end(), args.begin(), args.end());
  return Launch(keys, program, options);
}

RunResult ProgramDrives::RunGallery(const std::string& keys) {
  // C: must hold this path, from the demo copy or from makeSmallC; the constructor itself installs
  // only the tested program, on D:.
  return Launch(keys, {"C:\\BIN\\MOSAK.EXE"}, {});
}

std::string ProgramDrives::Shot(const std::string& name) const {
  return "shot:" + (tmp_ / name).string();
}

e2e::Picture ProgramDrives::Picture(const std::string& name) const {
  return ReadPicture(tmp_ / name);
}

TreeFiles ProgramDrives::Files() const {
  TreeFiles files;
  // Names are relative to the folder above both drives, so files of the same name on C: and D:
  // stay distinct entries.
  for (const fs::path& drive : {c(), d()}) AddTreeFiles(drive, tmp_.path(), files);
  return files;
}

}  // namespace e2e
