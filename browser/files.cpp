#include "browser/files.h"

namespace looksee {

void SelectPath(int wantDirectory) {
  (void)wantDirectory;
}
int PathKind(std::string_view path) {
  (void)path;
  return -1;
}
void StartBrowse() {}
void NextBrowse() {}
void EndBrowse() {}

}  // namespace looksee
