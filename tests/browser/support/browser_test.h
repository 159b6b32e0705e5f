#pragma once
// Shared by the browser's tests: an in-process session whose keys are served
// from a key script exactly as the launcher serves them, a check that a text
// shows on a picture, and a demo-like drive for running LOOKSEE end to end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "palmtop/screen.h"
#include "palmtop/session.h"
#include "support/e2e.h"

namespace browsertest {

// What the screen and the cursor looked like when the program asked for a key.
struct WaitSnapshot {
  palmtop::Framebuffer pixels{};
  palmtop::TextCursor cursor;
  palmtop::WaitKind kind = palmtop::WaitKind::None;
};

// A session of this process (the platform calls of the code under test go to
// it), in graphics mode, with a feeder thread that answers each wait for a key
// with the next token of a key script. Once the script is out, every further
// wait is answered with ESC and counted (`Overruns`), so the code under test
// always comes back.
class ScriptedSession {
 public:
  ScriptedSession();
  ~ScriptedSession();
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;

  palmtop::Session& session() { return owner_.session(); }
  const palmtop::Framebuffer& pixels() { return owner_.session().screen.pixels; }

  // Runs `body` while the feeder serves `script`. Answers the snapshots taken
  // at each wait, in order.
  std::vector<WaitSnapshot> Run(std::string_view script, const std::function<void()>& body);
  int Overruns() const { return overruns_; }
  // The heap limit of this process: `bytes` more than it holds now.
  void LimitHeap(std::size_t bytes);

 private:
  palmtop::SessionOwner owner_;
  int overruns_ = 0;
};

// True when `text`, written in `font` with its cell's top left at (x, y),
// shows on the picture: every pixel of its cells as the font draws it (ink on
// background, or background on ink when `inverted`), in the cells' first
// `rows` rows (all of them when 0; an underline may take the last).
using InkAt = std::function<bool(int x, int y)>;
testing::AssertionResult TextShows(const InkAt& ink, int x, int y, uint16_t font,
                                   std::string_view text, bool inverted = false, int rows = 0);
// The key bar's text (written from (39, 191) in 8 x 8 under XOR over its ten
// boxes): light on each box, dark between them.
testing::AssertionResult KeyBarShows(const InkAt& ink, std::string_view text);
InkAt Ink(const palmtop::Framebuffer& pixels);
InkAt Ink(const e2e::Picture& picture);

// A drive C: with C:\BIN\LOOKSEE.EXE (the built program) and C:\ICONS.
class Drive {
 public:
  Drive();
  std::filesystem::path root() const { return tmp_ / "C"; }
  std::filesystem::path operator/(const std::string& name) const { return tmp_ / name; }

  // Runs LOOKSEE under the headless launcher with the script and the
  // program's arguments; `options` go to the launcher before the program.
  e2e::RunResult Run(const std::string& keys, const std::vector<std::string>& arguments = {},
                     const std::vector<std::string>& options = {});
  // The script token that writes the screen to `name` in the drive's folder,
  // and the picture it wrote.
  std::string ShotToken(const std::string& name) const;
  e2e::Picture Shot(const std::string& name) const;
  std::string Trace() const;

 private:
  e2e::TempDir tmp_;
};

}  // namespace browsertest
