/*
 * Makes icon files in memory from a seed and lists a folder's names. std::mt19937 gives one fixed
 * sequence for a seed, so a test can ask for the same bytes again.
 */
#include "support/cli_files.h"

#include <algorithm>
#include <random>

#include "icons/palmtop_icon.h"
#include "icons/windows_icon.h"

namespace clitest {

std::string Ico(unsigned seed) {
  std::mt19937 random(seed);
  icons::WindowsPixels pixels;
  for (auto& row : pixels.colour)
    for (auto& value : row) value = static_cast<uint8_t>(random() % 16);
  const auto file = icons::MakeWindowsIcon(pixels);
  return {file.begin(), file.end()};
}

std::string Icn(unsigned seed) {
  std::mt19937 random(seed);
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  // Starts past the header, which keeps what BlankPalmtopImage put there.
  for (std::size_t i = icons::PalmtopHeaderBytes; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(random());
  return {image.begin(), image.end()};
}

std::vector<std::string> Names(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace clitest
