#pragma once
// The configuration file beside the program (its name with ".CFG"), read
// once into a list of entries, one per line plus one for the file itself.
// Names compare byte for byte; there is no comment syntax.

#include <cstdint>
#include <string_view>

struct ConfigEntry {
  ConfigEntry* previous = nullptr;
  ConfigEntry* next = nullptr;
  char* section = nullptr;  // shared by the entries of one section run
  char* key = nullptr;      // "" for lines without "="
  char* value = nullptr;
  int16_t line = 0;  // from 1; 0 for the file's own entry
};

extern ConfigEntry* ConfigHead;
extern ConfigEntry* ConfigTail;
extern char* CurrentSection;

// Room for the configuration file's name, terminator included; a program
// path whose name does not fit reads no file.
constexpr std::size_t ConfigNameCapacity = 64;
// Longest piece of a line read at once; a longer line is read in pieces,
// each an entry of its own.
constexpr std::size_t ConfigLinePiece = 255;
// The most of a configuration file that is read: what one 16-bit DOS read
// can hold, and as many lines as a line's 16-bit number counts. A longer
// file's rest is not read, and one line on standard error says so.
constexpr std::size_t ConfigSizeLimit = 65535;
constexpr int16_t ConfigLineLimit = 32767;

// Reads the program's ".CFG" file.
void LoadConfig(std::string_view programPath);
// Appends the file's lines to the list; a file that cannot be opened adds
// nothing.
void LoadConfigFile(std::string_view fileName);
// Appends an entry that takes over the three strings.
void AddConfigEntry(char* section, char* key, char* value, int16_t line);
// The value of the first entry with exactly this section and key, else
// `fallback` (which may be nullptr). The value belongs to the list.
const char* ConfigString(std::string_view section, std::string_view key, const char* fallback);
// The value read as a C long with automatic base and cut to 16 bits, when
// nothing but blanks, tabs and a ";" remark follows the number; else
// `fallback`.
int16_t ConfigInt(std::string_view section, std::string_view key, int16_t fallback);
// The same number whole, as the 32-bit C long it reads, not cut to 16 bits.
int32_t ConfigLong(std::string_view section, std::string_view key, int32_t fallback);
// Frees every entry and string and empties the list.
void FreeConfig();
