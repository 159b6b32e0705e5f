#include "browser/commands.h"

#include <cstdlib>

namespace looksee {

void NoticeBox(std::string_view, std::string_view, std::string_view) {}
void DrawTitleLine() {}
void ShowKeyBar(std::string_view) {}
void DoCommand(uint16_t) {}
void BrowserStart(int, const char* const*) {}
void BrowserMain(int argc, const char* const* argv) {
  BrowserStart(argc, argv);
  std::exit(0);
}
void SetDefaultDirectory(int, const char* const*) {}

}  // namespace looksee
