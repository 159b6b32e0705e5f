// The user's own demo: a copy of the demo drives in the user's data folder,
// made on first use and kept, so that icons made or deleted stay as on a
// palmtop. The build tree and the installed files are only read.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "palmtop/launcher.h"

namespace palmtop {

namespace {

namespace fs = std::filesystem;

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Differ(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) return true;
  return Contents(a) != Contents(b);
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

// A fresh copy of the demo data at `into`, made beside it and moved into
// place at once, so that a run killed while copying leaves no half copy.
bool FreshCopy(const fs::path& data, const fs::path& into, bool replace, std::string& error) {
  std::error_code ec;
  const std::string tag = "." + std::to_string(getpid());
  const fs::path fresh = into.string() + ".new" + tag;
  fs::remove_all(fresh, ec);
  fs::create_directories(fresh, ec);
  for (const char* drive : {"C", "D"}) {
    if (ec) break;
    // A drive that holds nothing but programs is not installed as data: its
    // programs come with the next step.
    if (fs::is_directory(data / drive, ec))
      fs::copy(data / drive, fresh / drive, fs::copy_options::recursive, ec);
    else
      fs::create_directories(fresh / drive, ec);
  }
  if (!ec) MakeOwnersWritable(fresh, ec);
  if (ec) {
    fs::remove_all(fresh, ec);
    return Fail(error, "cannot copy the demo drives into " + fresh.string());
  }
  const fs::path old = into.string() + ".old" + tag;
  if (replace && fs::exists(into, ec)) fs::rename(into, old, ec);
  fs::rename(fresh, into, ec);
  if (ec) {
    // Another run made its copy first: that one is used.
    fs::remove_all(fresh, ec);
    if (!fs::is_directory(into, ec))
      return Fail(error, "cannot make the demo copy " + into.string());
  }
  fs::remove_all(old, ec);
  return true;
}

// The copy's programs from the install when they differ from it, so that an
// upgrade takes effect in the user's demo; replaced whole, never half written.
bool RefreshPrograms(const fs::path& programs, const fs::path& copy, std::string& error) {
  std::error_code ec;
  for (const char* drive : {"C", "D"}) {
    const fs::path bin = programs / drive / "BIN";
    for (auto it = fs::directory_iterator(bin, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      const fs::path& from = it->path();
      if (from.extension() != ".EXE" || !it->is_regular_file(ec)) continue;
      const fs::path to = copy / drive / "BIN" / from.filename();
      if (!Differ(from, to)) continue;
      const fs::path fresh = to.string() + ".new." + std::to_string(getpid());
      fs::create_directories(to.parent_path(), ec);
      if (!ec) fs::copy_file(from, fresh, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::permissions(fresh, fs::perms::owner_write, fs::perm_options::add, ec);
      if (!ec) fs::rename(fresh, to, ec);
      if (ec) {
        fs::remove(fresh, ec);
        return Fail(error, "cannot bring the demo's program " + to.string() + " up to date");
      }
    }
  }
  return true;
}

}  // namespace

std::string DemoDirectory() {
  // XDG: a relative XDG_DATA_HOME is to be ignored.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/mosak/demo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/mosak/demo";
  return {};
}

bool PrepareDemo(const Layout& layout, bool reset, std::string& directory, std::string& error) {
  directory = DemoDirectory();
  if (directory.empty())
    return Fail(error, "--demo keeps its copy in $XDG_DATA_HOME or $HOME: neither is set");
  std::error_code ec;
  const fs::path data = layout.demoData;
  if (!fs::is_directory(data / "C", ec))
    return Fail(error, "the demo drives are not there: " + data.string());
  const fs::path copy = directory;
  if (reset || !fs::is_directory(copy, ec)) {
    fs::create_directories(copy.parent_path(), ec);
    if (!FreshCopy(data, copy, reset, error)) return false;
  }
  return RefreshPrograms(layout.demoPrograms, copy, error);
}

}  // namespace palmtop
