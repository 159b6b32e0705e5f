#pragma once
// Where the gallery's programs put new icons and how they write files there:
// the first directory of the gallery's IconPath, typed names made into paths,
// and whole-file writes through a locked temporary.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Results of WriteWholeFile.
constexpr int WriteDone = 0;
constexpr int WriteCannotCreate = 1;
constexpr int WriteCannotWrite = 2;

// Everything up to and including the last separator or the drive's colon;
// empty for a bare name.
std::string_view DirectoryPrefix(std::string_view path);

// True when nothing of that name exists (no file, no directory).
bool PathIsFree(std::string_view path);

// Writes `bytes` under a temporary named by `stem` (1 to 5 characters) beside
// the file `path` names (for a symbolic link, beside the file it points to)
// and moves that over `path` only when all of it is written, so that a
// failed write leaves the old file as it was and no part of a file.
// WriteCannotCreate for a read-only file, a directory of that name, a missing
// or read-only directory, or a move that fails; WriteCannotWrite when the
// bytes cannot all be written. A temporary left by a killed writer is taken
// over by the next write.
int WriteWholeFile(std::string_view path, std::span<const uint8_t> bytes, std::string_view stem);

// Where a new icon is offered to go, as a prefix for its name: the first
// directory of the gallery's IconPath followed by "\", when the gallery's
// configuration is found, else the root of the program's own drive ("D:\"),
// which is where DOS puts a bare name. The configuration is looked for as
// MOSAK.CFG beside the program, then as C:\BIN\MOSAK.CFG.
std::string NewIconDirectory(std::string_view programPath);

// The name the user typed, made into a file name: blanks around it dropped,
// in capitals as DOS keeps names, ".ICN" added when the name has no
// extension, and a bare name (no drive, no directory) put into `directory`
// (a prefix ending in "\" or ":", or empty). Empty when nothing was typed.
std::string IconFileName(std::string_view typed, std::string_view directory);
