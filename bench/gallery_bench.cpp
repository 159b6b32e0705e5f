// The gallery's own work on a virtual palmtop of the benchmark's own: start-up
// to the first complete grid, one scrolling arrow key (the grid redrawn from
// disk), and rescans of big directories. CPU time is what counts; the drive
// is a temporary folder (so the page cache, not the disk, is measured).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>

#include <filesystem>
#include <fstream>
#include <string>

#include "gallery/gallery.h"
#include "gallery/grid.h"
#include "gallery/scan.h"
#include "gallery/state.h"
#include "kit/bars/bars.h"
#include "kit/config/config.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/graphics/start.h"
#include "kit/keys/keys.h"
#include "palmtop/dos.h"
#include "palmtop/session.h"

namespace {

namespace fs = std::filesystem;

std::string Icon(int n) {
  std::string bytes = {1, 0, 1, 0, 44, 0, 32, 0};
  for (int i = 0; i < 192; ++i) bytes.push_back(static_cast<char>((n * 31 + i * 7) & 0xFF));
  return bytes;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A session with drive C: in a temporary folder, for the life of a benchmark.
class Palmtop {
 public:
  Palmtop() {
    std::string pattern = (fs::temp_directory_path() / "gallery_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    palmtop::dos::MapDrive(owner_.session().drives, 'C', root_.string());
    palmtop::SetSessionForTesting(&owner_.session());
  }
  ~Palmtop() {
    Reset();
    palmtop::SetSessionForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  static void Reset() {
    for (int16_t i = 0; i < IconCount; ++i) KitFree(IconList[static_cast<std::size_t>(i)]);
    IconCount = CursorIndex = TopIndex = 0;
    FreeConfig();
  }

 private:
  palmtop::SessionOwner owner_;
  fs::path root_;
};

void BM_StartupToFirstGrid44(benchmark::State& state) {
  Palmtop p;
  for (int i = 0; i < 44; ++i)
    Write(p.root() / "ICONS" / ("I" + std::to_string(i) + ".ICN"), Icon(i));
  Write(p.root() / "BIN" / "MOSAK.CFG", "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n");
  Write(p.root() / "_DAT" / "SETUP.ENV", std::string(32, '\0'));
  for (auto _ : state) {
    Palmtop::Reset();
    SetupFormats = {};
    LoadConfig("C:\\BIN\\MOSAK.EXE");
    KitStart(1);
    MaxIcons = ConfiguredIconLimit();
    ScanIcons();
    DrawGrid();
    DrawLoopScreen();
  }
}
BENCHMARK(BM_StartupToFirstGrid44)->Unit(benchmark::kMillisecond);

// One pass of the loop for an arrow that scrolls: the frame off, the move,
// the grid redrawn from its 44 files, the bars and the frame again.
void BM_ScrollingArrow(benchmark::State& state) {
  Palmtop p;
  for (int i = 0; i < 88; ++i)
    Write(p.root() / "ICONS" / ("I" + std::to_string(i) + ".ICN"), Icon(i));
  Write(p.root() / "BIN" / "MOSAK.CFG", "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n");
  LoadConfig("C:\\BIN\\MOSAK.EXE");
  KitStart(1);
  MaxIcons = 200;
  ScanIcons();
  DrawGrid();
  for (auto _ : state) {
    // Right from the last cell of the view: the view moves down a row.
    TopIndex = 0;
    CursorIndex = 43;
    ToggleCursor();
    DispatchKey(KeyRight);
    if (KeepCursorInView() == 0) state.SkipWithError("the arrow did not scroll");
    DrawLoopScreen();
  }
}
BENCHMARK(BM_ScrollingArrow)->Unit(benchmark::kMillisecond);

// The floor of a scroll: the same 44 files read by plain host calls (open,
// read, close) and drawn into their cells, with nothing of DOS between. The
// scroll should cost at most 1.5 times this.
void BM_PlainReadAndDraw44(benchmark::State& state) {
  Palmtop p;
  std::vector<std::string> paths;
  for (int i = 0; i < 88; ++i) {
    const fs::path path = p.root() / "ICONS" / ("I" + std::to_string(i) + ".ICN");
    Write(path, Icon(i));
    if (i >= 11 && i < 55) paths.push_back(path.string());
  }
  KitStart(1);
  std::array<uint8_t, 0x10000> buffer{};
  for (auto _ : state) {
    int16_t cell = 0;
    for (const std::string& path : paths) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      const ssize_t got = fd < 0 ? -1 : read(fd, buffer.data(), buffer.size());
      if (fd >= 0) close(fd);
      if (got <= 0) continue;
      const auto left = static_cast<int16_t>(GridLeft + CellWidth * (cell % GridColumns));
      const auto top = static_cast<int16_t>(GridTop + CellHeight * (cell / GridColumns));
      GrSetColor(0);
      GrBox(left, top, static_cast<int16_t>(left + CellWidth - 1),
            static_cast<int16_t>(top + CellHeight - 1), BoxSolid);
      GrPutImage(static_cast<int16_t>(left + IconInsetX), static_cast<int16_t>(top + IconInsetY),
                 RuleReplace, std::span(buffer.data(), static_cast<std::size_t>(got)));
      ++cell;
    }
  }
}
BENCHMARK(BM_PlainReadAndDraw44)->Unit(benchmark::kMillisecond);

// F5 in a folder of 100,000 icons that another program keeps changing, so
// that no listing of it is kept: the gallery's rescan, and one plain host
// listing of the folder (opendir, readdir) to set it against. The rescan
// should cost at most 1.2 times the listing.
constexpr int BigFolder = 100000;

class BusyFolder {
 public:
  BusyFolder() {
    for (int i = 0; i < BigFolder; ++i) {
      std::array<char, 16> name{};
      std::snprintf(name.data(), name.size(), "I%07d.ICN", i);
      Write(p_.root() / "ICONS" / name.data(), Icon(i));
    }
    Write(p_.root() / "BIN" / "MOSAK.CFG", "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n");
  }
  // A change, so that the next rescan reads the folder again.
  void Change() {
    const fs::path churn = p_.root() / "ICONS" / "CHURN.ICN";
    Write(churn, "x");
    fs::remove(churn);
  }
  const fs::path& root() const { return p_.root(); }

 private:
  Palmtop p_;
};

void BM_BusyRescan100000(benchmark::State& state) {
  BusyFolder folder;
  LoadConfig("C:\\BIN\\MOSAK.EXE");
  MaxIcons = 200;
  for (auto _ : state) {
    state.PauseTiming();
    folder.Change();
    state.ResumeTiming();
    RescanIcons();
    benchmark::DoNotOptimize(IconCount);
  }
}
BENCHMARK(BM_BusyRescan100000)->Unit(benchmark::kMillisecond);

void BM_PlainListing100000(benchmark::State& state) {
  BusyFolder folder;
  const std::string icons = (folder.root() / "ICONS").string();
  for (auto _ : state) {
    state.PauseTiming();
    folder.Change();
    state.ResumeTiming();
    std::size_t names = 0;
    if (DIR* dir = opendir(icons.c_str())) {
      while (readdir(dir) != nullptr) ++names;
      closedir(dir);
    }
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_PlainListing100000)->Unit(benchmark::kMillisecond);

// Five directories holding 10,000 files in all; range(0) of them per
// directory are icons, the rest other files.
void BM_Rescan5Directories10000Files(benchmark::State& state) {
  Palmtop p;
  const int icons = static_cast<int>(state.range(0));
  std::string iconPath;
  for (int d = 0; d < 5; ++d) {
    const fs::path dir = p.root() / ("DIR" + std::to_string(d));
    for (int i = 0; i < 2000; ++i)
      Write(dir / ("F" + std::to_string(i) + (i < icons ? ".ICN" : ".TXT")),
            i < icons ? Icon(i) : "x");
    iconPath += (d ? ";C:\\DIR" : "C:\\DIR") + std::to_string(d);
  }
  Write(p.root() / "BIN" / "MOSAK.CFG", "[Settings]\nIconPath=" + iconPath + "\nMAXCONS=200\n");
  LoadConfig("C:\\BIN\\MOSAK.EXE");
  MaxIcons = 200;
  for (auto _ : state) {
    RescanIcons();
    benchmark::DoNotOptimize(IconCount);
  }
  state.counters["listed"] = IconCount;
}
BENCHMARK(BM_Rescan5Directories10000Files)->Arg(9)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
