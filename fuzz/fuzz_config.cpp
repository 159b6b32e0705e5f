// Any bytes as the gallery's configuration file, read through DOS: the list
// holds one entry per line piece plus the file's own, linked both ways, each
// section string in one unbroken run (FreeConfig frees each run's string
// once); keys are trimmed and hold no "="; ConfigInt agrees with a C long
// conversion of 32 bits; FreeConfig gives back every byte. The first line,
// cut short, is also tried as a program path for LoadConfig.

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_session.h"
#include "kit/config/config.h"
#include "platform/heap.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What ConfigInt must answer for `text`: a C long conversion of 32 bits with
// base 0 that skips only blanks and tabs, accepted when nothing but blanks,
// tabs and a ";" remark follows; with no digits the conversion ends after
// the sign.
int16_t ExpectedInt(const char* text, int16_t fallback) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* afterSign = p + ((*p == '+' || *p == '-') ? 1 : 0);
  const bool digits = std::isdigit(static_cast<unsigned char>(*afterSign)) != 0;
  long long value = 0;
  const char* end = afterSign;
  if (digits) {
    char* stop = nullptr;
    value = std::strtoll(p, &stop, 0);
    end = stop;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
  }
  while (*end == ' ' || *end == '\t') ++end;
  if (*end == '\0' || *end == ';')
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF));
  return fallback;
}

void CheckList(std::size_t inputSize) {
  std::set<const char*> finishedSections;
  const char* section = nullptr;
  std::size_t count = 0;
  const ConfigEntry* previous = nullptr;
  for (const ConfigEntry* e = ConfigHead; e != nullptr; e = e->next) {
    if (e->previous != previous) std::abort();
    if (e->section == nullptr || e->key == nullptr || e->value == nullptr) std::abort();
    if (e->line != static_cast<int16_t>(count)) std::abort();
    if (e->section != section) {
      if (section != nullptr) finishedSections.insert(section);
      if (finishedSections.count(e->section) != 0) std::abort();
      section = e->section;
    }
    const std::string_view key(e->key);
    if (key.find('=') != std::string_view::npos) std::abort();
    if (!key.empty() && (IsBlank(key.front()) || IsBlank(key.back()))) std::abort();
    if (std::strlen(e->value) > ConfigLinePiece) std::abort();
    previous = e;
    ++count;
  }
  if (ConfigTail != previous) std::abort();
  if (count > inputSize + 1) std::abort();
}

// Lookups under the section and key of every entry, and of a few names the
// gallery asks for.
void CheckLookups() {
  for (const ConfigEntry* e = ConfigHead; e != nullptr; e = e->next) {
    const char* first = ConfigString(e->section, e->key, nullptr);
    if (first == nullptr) std::abort();
    const char* text = ConfigString(e->section, e->key, "NAN");
    if (ConfigInt(e->section, e->key, 0x1234) != ExpectedInt(text, 0x1234)) std::abort();
  }
  for (const char* key :
       {"IconPath", "MAXCONS", "IconEdit", "IconBrowse", "BrowsePath", "IconSaver"}) {
    const char* text = ConfigString("Settings", key, "NAN");
    if (ConfigInt("Settings", key, -7) != ExpectedInt(text, -7)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::FuzzSession& palmtop = fuzzing::Session();
  const std::size_t heapBefore = platform::HeapInUse();
  palmtop.Write("BIN/FUZZ.CFG", {data, size});

  LoadConfigFile("C:\\BIN\\FUZZ.CFG");
  if (ConfigHead == nullptr) std::abort();
  CheckList(size);
  CheckLookups();
  FreeConfig();
  if (ConfigHead != nullptr || ConfigTail != nullptr) std::abort();
  if (platform::HeapInUse() != heapBefore) std::abort();

  // The first line as a program path: whatever it names, the reader answers
  // and leaves nothing behind after FreeConfig.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path(text.substr(0, std::min<std::size_t>(text.find('\n'), 80)));
  LoadConfig(path);
  CheckList(SIZE_MAX - 1);
  FreeConfig();
  if (platform::HeapInUse() != heapBefore) std::abort();
  return 0;
}
