/*
 * Reads a DOS text settings file into a linked list of entries and answers lookups by scanning
 * that list from its head. LoadConfigFile takes pieces of text from TextReader and hands each to
 * AddLine, which splits it into key and value and appends an entry under CurrentSection.
 * Comparison is exact, case included, and numbers are converted from the stored text at each
 * lookup. The list owns its strings, so text from ConfigString is valid only until FreeConfig,
 * which also readies the globals for another load.
 */
#include "kit/config/config.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "kit/graphics/memory.h"
#include "platform/dos.h"

ConfigEntry* ConfigHead = nullptr;
ConfigEntry* ConfigTail = nullptr;
// Shared by the entries added while it is current and freed through them, so replacing this
// pointer loses nothing.
char* CurrentSection = nullptr;

namespace {

namespace dos = platform::dos;

constexpr char CtrlZ = 0x1A;

// The line feed counts as blank, so TrimBlanks also removes the line end that NextPiece leaves in
// a piece.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Runs after trimming, so quotes are the way to keep outer blanks in a value: ' a ' in quotes
// keeps both. A single lone quote stays as it is.
std::string_view StripQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return text.substr(1, text.size() - 2);
  return text;
}

// Reads a file as DOS text mode does (CR LF as LF, Ctrl-Z ends the text) in
// pieces of at most ConfigLinePiece characters, each through its line feed.
class TextReader {
 public:
  explicit TextReader(dos::Handle file) : file_(file) {}

  // False at the end of the text.
  bool NextPiece(std::string& piece) {
    piece.clear();
    // A line longer than ConfigLinePiece comes out in several pieces, and LoadConfigFile numbers
    // and parses each as a line of its own.
    while (piece.size() < ConfigLinePiece) {
      int c = Next();
      if (c < 0) break;
      // Peek may refill the buffer here, so a pair split across two reads is still joined. A CR
      // without LF is kept.
      if (c == '\r' && Peek() == '\n') c = Next();
      piece.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    return !piece.empty();
  }

  // Bytes come back as 0 to 255, so -1 can only mean the end of the text.
  int Peek() {
    if (pos_ == len_ && !Fill()) return -1;
    return buffer_[pos_];
  }
  int Next() {
    const int c = Peek();
    if (c >= 0) ++pos_;
    return c;
  }
  // True when the file holds more than ConfigSizeLimit bytes of text.
  bool cut() const { return cut_; }

 private:
  // Called only when all buffered bytes are used up, since it overwrites them. Once `ended_` is
  // set the file is not read again.
  bool Fill() {
    if (ended_) return false;
    std::span<uint8_t> room(buffer_);
    if (room.size() > ConfigSizeLimit - taken_) room = room.first(ConfigSizeLimit - taken_);
    if (room.empty()) {
      // One byte more tells whether anything is left out.
      std::array<uint8_t, 1> more{};
      cut_ = dos::Read(file_, more) > 0 && more[0] != CtrlZ;
      ended_ = true;
      return false;
    }
    const int32_t got = dos::Read(file_, room);
    pos_ = 0;
    len_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    taken_ += len_;
    // Ctrl-Z shortens the buffer to the bytes before it; those are still handed out, and `ended_`
    // stops the next fill.
    const auto* z = static_cast<const uint8_t*>(std::memchr(buffer_.data(), CtrlZ, len_));
    if (z != nullptr) {
      len_ = static_cast<std::size_t>(z - buffer_.data());
      ended_ = true;
    }
    if (got <= 0) ended_ = true;
    return len_ > 0;
  }

  dos::Handle file_;
  std::array<uint8_t, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t taken_ = 0;
  bool ended_ = false;
  bool cut_ = false;
};

// Reads the number as a 32-bit C long conversion with base 0 does; `end` is
// where the conversion stopped (after the blanks and the sign when there are
// no digits).
long ReadLong(const char* text, const char*& end) {
  constexpr long long Max = 0x7FFFFFFFLL;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Without digits `end` points here, so "NAN" stops at its first letter.
  const char* afterSign = p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    // A leading zero means octal: "010" is 8, while "08" stops at the 8, which ConfigNumber then
    // rejects as trailing text.
    base = 8;
  }
  long long value = 0;
  bool digits = false;
  for (;; ++p) {
    int digit;
    const char c = *p;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'z')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    else
      break;
    if (digit >= base) break;
    digits = true;
    // Stops growing once past 2^31, so `value` cannot overflow, yet the remaining digits are still
    // consumed. The result is clamped below: 4294967295 gives 2147483647.
    if (value <= Max + 1) value = value * base + digit;
  }
  end = digits ? p : afterSign;
  if (negative) return static_cast<long>(value > Max + 1 ? -(Max + 1) : -value);
  return static_cast<long>(value > Max ? Max : value);
}

void AddLine(std::string_view line, int16_t number) {
  line = TrimBlanks(line);
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    line = line.substr(1, line.size() - 2);
    // No return follows: the header line itself becomes an entry with the name as its value, and
    // normally an empty key. So even a section without lines has an entry through which its string
    // is freed.
    CurrentSection = KitStrDup(line);
  }
  std::string_view key;
  std::string_view value = line;
  if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
    key = TrimBlanks(line.substr(0, equals));
    value = TrimBlanks(line.substr(equals + 1));
  }
  // Blank lines and remarks are stored too; no line is skipped.
  AddConfigEntry(CurrentSection, KitStrDup(key), KitStrDup(StripQuotes(value)), number);
}

bool Equal(const char* stored, std::string_view wanted) {
  return stored != nullptr && std::string_view(stored) == wanted;
}

std::optional<int32_t> ConfigNumber(std::string_view section, std::string_view key) {
  // A missing key yields "NAN", which fails the test below and so leads to the caller's fallback.
  // An empty value passes it and counts as 0.
  const char* text = ConfigString(section, key, "NAN");
  const char* end = text;
  const long value = ReadLong(text, end);
  // Blanks may follow the number, then only the end or a ";" remark:
  // "200 ; limit" is 200, "20 icons" is not a number.
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' && *end != ';') return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

void LoadConfig(std::string_view programPath) {
  std::string name(programPath);
  // "C:\APP\TOOL.EXE" becomes "C:\APP\TOOL.CFG". If the name and its terminator exceed
  // ConfigNameCapacity, nothing is loaded.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  name += ".CFG";
  if (name.size() + 1 > ConfigNameCapacity) return;
  LoadConfigFile(name);
}

void LoadConfigFile(std::string_view fileName) {
  const dos::Handle file = dos::Open(fileName, dos::Access::Read);
  if (file == dos::InvalidHandle) return;
  // Lines before the first header belong to a section named after the file, whose own entry has
  // line number 0.
  CurrentSection = KitStrDup(fileName);
  AddConfigEntry(CurrentSection, KitStrDup(""), KitStrDup(fileName), 0);
  TextReader reader(file);
  std::string piece;
  uint16_t number = 0;
  bool cut = false;
  while (reader.NextPiece(piece)) {
    // Tested only once another piece has been read, so a file of exactly ConfigLineLimit lines is
    // not reported as cut.
    if (number == static_cast<uint16_t>(ConfigLineLimit)) {
      cut = true;
      break;
    }
    ++number;
    // The line ends at a NUL byte, as a C string does.
    AddLine(std::string_view(piece.c_str()), static_cast<int16_t>(number));
  }
  dos::Close(file);
  if (cut || reader.cut()) {
    std::fprintf(stderr, "%.*s: only the first %zu bytes and %d lines are read\n",
                 static_cast<int>(fileName.size()), fileName.data(), ConfigSizeLimit,
                 static_cast<int>(ConfigLineLimit));
  }
}

// Takes over the three strings without copying; FreeConfig releases them with KitFree. Entries
// sharing a section pointer must be added one after another, because FreeConfig recognises a
// shared string only within a consecutive run.
void AddConfigEntry(char* section, char* key, char* value, int16_t line) {
  auto* entry = static_cast<ConfigEntry*>(KitAlloc(sizeof(ConfigEntry)));
  if (entry == nullptr) {
    std::fputs("out of mem in AddConfigEntry\n", stderr);
    std::exit(-1);
  }
  new (entry) ConfigEntry{ConfigTail, nullptr, section, key, value, line};
  if (ConfigTail != nullptr)
    ConfigTail->next = entry;
  else
    ConfigHead = entry;
  ConfigTail = entry;
}

// The first match wins, so of duplicate keys in a section the earliest line counts.
const char* ConfigString(std::string_view section, std::string_view key, const char* fallback) {
  for (const ConfigEntry* e = ConfigHead; e != nullptr; e = e->next)
    if (Equal(e->section, section) && Equal(e->key, key)) return e->value;
  return fallback;
}

int32_t ConfigLong(std::string_view section, std::string_view key, int32_t fallback) {
  return ConfigNumber(section, key).value_or(fallback);
}

int16_t ConfigInt(std::string_view section, std::string_view key, int16_t fallback) {
  const std::optional<int32_t> value = ConfigNumber(section, key);
  if (!value) return fallback;
  // Keeps the low 16 bits and does not clamp: 70000 gives 4464 and 40000 gives -25536. The
  // fallback is for text that is no number, not for large ones.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*value) & 0xFFFF));
}

void FreeConfig() {
  char* freedSection = nullptr;
  for (ConfigEntry* e = ConfigHead; e != nullptr;) {
    // Fetched before the entry is freed, as `e` cannot be read afterwards.
    ConfigEntry* next = e->next;
    // Entries of one section run share their section string.
    if (e->section != freedSection) {
      KitFree(e->section);
      freedSection = e->section;
    }
    KitFree(e->key);
    KitFree(e->value);
    KitFree(e);
    e = next;
  }
  ConfigHead = ConfigTail = nullptr;
  CurrentSection = nullptr;
}
