#pragma once
// A virtual palmtop for the fuzz targets that go through the platform: one
// session per process, drive C: in a fresh temporary folder (in memory when
// /dev/shm is there), the graphics service resident, and a launcher that is
// gone, so that a read from an empty keyboard ends the process instead of
// waiting for ever.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "palmtop/dos.h"
#include "palmtop/session.h"

namespace fuzzing {

class FuzzSession {
 public:
  FuzzSession() {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "mosak_fuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr || !owner_.ok()) std::abort();
    root_ = pattern;
    if (!palmtop::dos::MapDrive(owner_.session().drives, 'C', root_.string())) std::abort();
    owner_.session().launcher = 0x3FFFFFFF;
    palmtop::SetSessionForTesting(&owner_.session());
  }
  ~FuzzSession() {
    palmtop::SetSessionForTesting(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FuzzSession(const FuzzSession&) = delete;
  FuzzSession& operator=(const FuzzSession&) = delete;

  palmtop::Session& session() { return owner_.session(); }
  const std::filesystem::path& drive() const { return root_; }

  // Writes `bytes` to `relative` below drive C:, making its directories.
  void Write(const std::string& relative, std::span<const uint8_t> bytes) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      std::abort();
    std::fclose(f);
  }

 private:
  palmtop::SessionOwner owner_;
  std::filesystem::path root_;
};

// The one session of the process, made on first use and removed at exit.
inline FuzzSession& Session() {
  static FuzzSession* session = [] {
    auto* s = new FuzzSession;
    std::atexit([] { delete &Session(); });
    return s;
  }();
  return *session;
}

}  // namespace fuzzing
