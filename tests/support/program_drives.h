#pragma once
// Drives C: and D: in a temporary folder for the end-to-end tests of a
// program the gallery starts (the editor, the saver): C: a copy of the build's
// demo drive or a small drive of the test's own, D:\BIN\ a fresh copy of the
// program built now, and runs under the headless launcher with the clock
// stopped.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"

namespace e2e {

class ProgramDrives {
 public:
  struct Program {
    std::string binary;   // the build's name, in MOSAK_BIN
    std::string dosName;  // its name in D:\BIN
  };
  // `demo`: C: is the demo drive when the build has one holding every path
  // in `demoNeeds`; otherwise `makeSmallC` fills an empty C:.
  ProgramDrives(Program program, bool demo, const std::vector<std::string>& demoNeeds,
                const std::function<void(const std::filesystem::path&)>& makeSmallC);

  std::filesystem::path c() const { return tmp_ / "C"; }
  std::filesystem::path d() const { return tmp_ / "D"; }
  std::filesystem::path root() const { return tmp_.path(); }
  bool usesDemo() const { return demo_; }

  // The program alone, as the gallery starts it: argument 0 is its DOS path,
  // `args` after it; `options` go to the launcher.
  e2e::RunResult RunProgram(const std::string& keys, const std::vector<std::string>& args = {},
                            const std::vector<std::string>& options = {});
  // The gallery, C:\BIN\MOSAK.EXE.
  RunResult RunGallery(const std::string& keys);

  // The key-script token that writes the screen to `name`, and the picture.
  std::string Shot(const std::string& name) const;
  e2e::Picture Picture(const std::string& name) const;
  // Every file under the two drives with its bytes, for "nothing written".
  TreeFiles Files() const;

 private:
  RunResult Launch(const std::string& keys, const std::vector<std::string>& program,
                   const std::vector<std::string>& options);
  TempDir tmp_;
  std::string programPath_;
  bool demo_ = false;
};

}  // namespace e2e
