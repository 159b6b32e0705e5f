#pragma once
// Helpers for end-to-end tests: a temporary folder, running a program under
// the headless launcher, reading its screenshot.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// A fresh folder under the system's temporary directory, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `bin/palmtop` with the arguments (no shell), no standard input,
// capturing standard output and error.
RunResult RunPalmtop(const std::vector<std::string>& arguments);
// Runs any host program the same way.
RunResult Run(const std::vector<std::string>& argv);

// The path of a built program in the build's bin folder.
std::string Bin(const std::string& name);
std::filesystem::path SourceDir();
std::filesystem::path BuildDir();

// Copies a directory tree (the demo drive, a fixture) into `to`.
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// Every regular file under `root` with its bytes, named relative to `base`
// and sorted: two calls compare equal when nothing under `root` was written.
using TreeFiles = std::vector<std::pair<std::string, std::string>>;
void AddTreeFiles(const std::filesystem::path& root, const std::filesystem::path& base,
                  TreeFiles& files);
TreeFiles FilesUnder(const std::filesystem::path& root);

// A 640 x 200 screenshot read from a .pbm or .png file: ink(x, y) is true for
// a black pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width * height, 1 = black
  bool at(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)] != 0; }
  bool empty() const { return ink.empty(); }
  // Pixels set in the rectangle, both corners included.
  int CountInk(int x1, int y1, int x2, int y2) const;
  bool operator==(const Picture& other) const = default;
  // The rows as text art ('#' ink, '.' background), for failure messages.
  std::string Art(int x1, int y1, int x2, int y2) const;
};
Picture ReadPicture(const std::filesystem::path& path);

// The first differing pixel of two pictures in a rectangle, as text, or "".
std::string FirstDifference(const Picture& a, const Picture& b, int x1 = 0, int y1 = 0,
                            int x2 = 639, int y2 = 199);

}  // namespace e2e
