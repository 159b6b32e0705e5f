#include "browser/show.h"

// First version: the readers and the display arrive with the icon work.

namespace looksee {

int LoadPalmtopIcon(PathBuffer& path) {
  (void)path;
  return -1;  // TODO(icons): read, check and show the file
}

int ConvertWindowsIcon(PalmtopImage& image, std::string_view path) {
  (void)image;
  (void)path;
  return -1;  // TODO(icons): read, check and convert the file
}

void ShowIcon(const PalmtopImage& image, PathBuffer& path) {
  (void)image;
  SetPath(CurrentIcon, PathText(path));  // TODO(icons): name line, kind, views
}

std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ShowActualSize(const PalmtopImage& image) {
  (void)image;
}

}  // namespace looksee
