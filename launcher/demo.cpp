// The user's own demo: a copy of the demo drive's data (icons, pictures,
// settings) in the user's data folder, made on first use and kept, so that
// icons made or deleted stay as on a palmtop. The programs are never copied:
// they run from the program drive D:, the build's or the install's, which
// is only read. The same settings drive C:, kept in the user's configuration
// folder, serves `--gallery` and `--looksee` on the user's own folders.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "launcher/launcher.h"

namespace palmtop {

namespace {

namespace fs = std::filesystem;

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// What only a program file is: the demo drive in the build tree still holds
// its programs, which the copy leaves to the program drive.
bool IsProgramFile(const fs::path& file) {
  return Capitals(file.extension().string()) == ".EXE" || file.filename() == ".made";
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `text` as `file` through a temporary beside it, keeping the mode of
// a file it replaces.
bool WriteWhole(const fs::path& file, std::string_view text) {
  const fs::path fresh = file.string() + ".new." + std::to_string(getpid());
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(fresh, ec);
      return false;
    }
  }
  struct stat st {};
  if (stat(file.c_str(), &st) == 0) chmod(fresh.c_str(), st.st_mode & 07777);
  std::error_code ec;
  fs::rename(fresh, file, ec);
  if (ec) fs::remove(fresh, ec);
  return !ec;
}

// The demo's settings name its browser on C:; the copy has no programs, so
// its settings name the one on the program drive. True when a line changed.
bool BrowserOnProgramDrive(std::string& settings) {
  constexpr std::string_view old = "ICONBROWSE=C:\\BIN\\LOOKSEE.EXE";
  bool changed = false;
  std::size_t at = 0;
  while (at < settings.size()) {
    std::size_t end = settings.find('\n', at);
    if (end == std::string::npos) end = settings.size();
    std::string_view line = std::string_view(settings).substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Capitals(line) == old) {
      settings.replace(at, line.size(), "IconBrowse=D:\\BIN\\LOOKSEE.EXE");
      changed = true;
    }
    at = end + 1;
  }
  return changed;
}

// The copy is the user's: installed files may be read-only for them, and a
// file without its write bit is read-only on the palmtop too.
void MakeOwnersWritable(const fs::path& root, std::error_code& ec) {
  constexpr auto mine = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(root, mine | fs::perms::owner_exec, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const bool directory = it->is_directory(ec);
    fs::permissions(it->path(), directory ? mine | fs::perms::owner_exec : mine,
                    fs::perm_options::add, ec);
  }
}

// The data of the demo's drive C: into `to`, without its programs.
void CopyData(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::create_directories(to, ec);
  for (auto it = fs::recursive_directory_iterator(from, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path target = to / fs::relative(it->path(), from, ec);
    if (ec) break;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else if (!IsProgramFile(it->path())) {
      fs::copy_file(it->path(), target, ec);
    }
  }
}

// A fresh copy of the demo data at `into`, made beside it and moved into
// place at once, so that a run killed while copying leaves no half copy.
bool FreshCopy(const fs::path& data, const fs::path& into, std::string& error) {
  std::error_code ec;
  const fs::path fresh = into.string() + ".new." + std::to_string(getpid());
  fs::remove_all(fresh, ec);
  ec.clear();
  CopyData(data / "C", fresh / "C", ec);
  if (!ec) MakeOwnersWritable(fresh, ec);
  if (!ec) {
    const fs::path settings = fresh / "C" / "BIN" / "MOSAK.CFG";
    std::string text = Contents(settings);
    if (BrowserOnProgramDrive(text) && !WriteWhole(settings, text))
      ec = std::make_error_code(std::errc::io_error);
  }
  if (ec) {
    fs::remove_all(fresh, ec);
    return Fail(error, "cannot copy the demo drive into " + fresh.string());
  }
  fs::rename(fresh, into, ec);
  if (ec) {
    // Another run made its copy first: that one is used.
    fs::remove_all(fresh, ec);
    if (!fs::is_directory(into, ec))
      return Fail(error, "cannot make the demo copy " + into.string());
  }
  return true;
}

// A copy made before the programs came from the program drive holds them
// in C:\BIN and D:\BIN, and its settings start the browser in C:\BIN. The
// files stay; the settings then name the current browser.
void Migrate(const fs::path& copy) {
  std::error_code ec;
  if (!fs::exists(copy / "C" / "BIN" / "LOOKSEE.EXE", ec)) return;
  const fs::path settings = copy / "C" / "BIN" / "MOSAK.CFG";
  std::string text = Contents(settings);
  if (!BrowserOnProgramDrive(text) || !WriteWhole(settings, text)) return;
  std::fprintf(stderr,
               "palmtop: the demo copy's programs now come from the program drive D:; "
               "%s names D:\\BIN\\LOOKSEE.EXE as its browser (the old programs in the copy "
               "stay, unused)\n",
               settings.c_str());
}

bool ProcessGone(pid_t pid) {
  return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// The pid of a run's leftover beside the copy ("demo.new.1234",
// "demo.old.1234", the copy's or its settings' temporary), or 0.
pid_t LeftoverOwner(std::string_view name, std::string_view base) {
  for (std::string_view kind : {".new.", ".old."}) {
    const std::string prefix = std::string(base) + std::string(kind);
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9) return 0;
    pid_t pid = 0;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
      pid = pid * 10 + (c - '0');
    }
    return pid;
  }
  return 0;
}

// What runs killed while they made a copy left beside it.
void RemoveLeftovers(const fs::path& copy) {
  std::error_code ec;
  const std::string base = copy.filename().string();
  for (auto it = fs::directory_iterator(copy.parent_path(), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t pid = LeftoverOwner(it->path().filename().string(), base);
    std::error_code gone;
    if (pid != 0 && pid != getpid() && ProcessGone(pid)) fs::remove_all(it->path(), gone);
  }
}

// The old copy under a dated name beside it, never over another.
bool PutAside(const fs::path& copy, std::string& error) {
  std::array<char, 32> stamp{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp.data(), stamp.size(), "%Y-%m-%dT%H-%M-%S", &local);
  std::error_code ec;
  fs::path aside = copy.string() + "." + stamp.data();
  for (int n = 2; fs::exists(aside, ec); ++n)
    aside = copy.string() + "." + stamp.data() + "-" + std::to_string(n);
  fs::rename(copy, aside, ec);
  if (ec) return Fail(error, "cannot put the old demo copy aside as " + aside.string());
  std::fprintf(stderr, "palmtop: your old demo copy is kept as %s\n", aside.c_str());
  return true;
}

std::string Absolute(const char* variable, const char* below, const char* fallback) {
  // XDG: a relative value is to be ignored.
  const char* set = std::getenv(variable);
  if (set != nullptr && set[0] == '/') return std::string(set) + below;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + fallback + below;
  return {};
}

// The settings of a run on the user's own folders, drive C:. The folders
// are E: onwards, in the order given, so IconPath names them all.
std::string OwnSettings() {
  std::string iconPath;
  for (char letter = FirstFolderDrive; letter < FirstFolderDrive + FolderDriveCount; ++letter)
    iconPath += std::string(iconPath.empty() ? "" : ";") + letter + ":\\";
  return "; MOSAK, the icon gallery: your settings for palmtop --gallery and --looksee.\n"
         "; Made from the demo's on first use; yours to change. Only lines key=value\n"
         "; under [Settings] count.\n"
         "[Settings]\n"
         "; The folders given to --gallery are drives E:, F:, ... in their order:\n"
         "; leave IconPath as it is to see them all, in that order.\n"
         "IconPath=" +
         iconPath +
         "\n"
         "; Largest number of icons listed (at most 256).\n"
         "MAXCONS=200\n"
         "; The icon browser (F7) and the folder it starts in: the first one given.\n"
         "IconBrowse=D:\\BIN\\LOOKSEE.EXE\n"
         "BrowsePath=E:\\\n"
         "; The icon editor (Enter, F2, F3); a new icon goes into the first folder.\n"
         "IconEdit=D:\\BIN\\ICN200LX.EXE\n"
         "; The icon saver (F8).\n"
         "IconSaver=D:\\BIN\\ICNSAVER.EXE\n";
}

}  // namespace

std::string DemoDirectory() {
  return Absolute("XDG_DATA_HOME", "/mosak/demo", "/.local/share");
}

std::string SettingsDirectory() {
  return Absolute("XDG_CONFIG_HOME", "/mosak", "/.config");
}

bool PrepareDemo(const Layout& layout, bool reset, std::string& directory, std::string& error) {
  directory = DemoDirectory();
  if (directory.empty())
    return Fail(error, "--demo keeps its copy in $XDG_DATA_HOME or $HOME: neither is set");
  std::error_code ec;
  const fs::path data = layout.demoData;
  if (!fs::is_directory(data / "C", ec))
    return Fail(error, "the demo drive is not there: " + (data / "C").string());
  const fs::path copy = directory;
  fs::create_directories(copy.parent_path(), ec);
  RemoveLeftovers(copy);
  const bool there = fs::is_directory(copy, ec);
  if (reset && there && !PutAside(copy, error)) return false;
  if (reset || !there) return FreshCopy(data, copy, error);
  Migrate(copy);
  return true;
}

bool PrepareSettings(const Layout& layout, std::string& directory, std::string& error) {
  directory = SettingsDirectory();
  if (directory.empty())
    return Fail(error, "the settings are kept in $XDG_CONFIG_HOME or $HOME: neither is set");
  const fs::path c = directory;
  std::error_code ec;
  struct Made {
    fs::path file;
    std::string text;
  };
  const fs::path config = c / "BIN" / "MOSAK.CFG";
  const fs::path setup = c / "_DAT" / "SETUP.ENV";
  if (fs::exists(config, ec) && fs::exists(setup, ec)) return true;
  const fs::path demoSetup = fs::path(layout.demoData) / "C" / "_DAT" / "SETUP.ENV";
  for (const Made& made : {Made{config, OwnSettings()}, Made{setup, Contents(demoSetup)}}) {
    if (fs::exists(made.file, ec)) continue;
    fs::create_directories(made.file.parent_path(), ec);
    if (ec || !WriteWhole(made.file, made.text))
      return Fail(error, "cannot write the settings file " + made.file.string());
  }
  return true;
}

std::string ProgramDriveFile(const Layout& layout, std::string_view dosPath) {
  constexpr std::string_view bin = "C:\\BIN\\";
  if (dosPath.size() <= bin.size() || Capitals(dosPath.substr(0, bin.size())) != bin) return {};
  const std::string name = Capitals(dosPath.substr(bin.size()));
  if (name.find_first_of("\\/") != std::string::npos) return {};
  const std::string file = layout.programDrive + "/BIN/" + name;
  struct stat st {};
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return file;
}

}  // namespace palmtop
