#pragma once
// The editor's files, through DOS: reading an icon, writing one through a
// temporary file and a rename, and where new icons are offered to go.

#include <string>
#include <string_view>

#include "icons/check.h"
#include "icons/palmtop_icon.h"

using icons::MessageCannotCreate;
using icons::MessageCannotWrite;

// Reads and checks a palmtop icon; on acceptance fills `picture`. Refusals
// carry the icon layer's messages ("File does not exist" when it cannot be
// opened).
icons::Check ReadIconFile(std::string_view path, icons::PalmtopImage& picture);

// True when nothing of that name exists (no file, no directory).
bool PathIsFree(std::string_view path);

// Writes the 200 bytes of `picture` under a temporary 8.3 name in the
// target's directory and moves that over `path` only when all of it is
// written, so that a failed write leaves the old file as it was and no part
// of a file. Refusals: MessageCannotCreate (a read-only file, a directory of
// that name, a missing or read-only directory), MessageCannotWrite.
icons::Check WriteIconFile(std::string_view path, const icons::PalmtopImage& picture);

// Where a new icon is offered to go, as a prefix for its name: the first
// directory of the gallery's IconPath followed by "\", when the gallery's
// configuration is found, else the root of the program's own drive ("D:\"),
// which is where DOS puts a bare name. The configuration is looked for as
// MOSAK.CFG beside this program, then as C:\BIN\MOSAK.CFG.
std::string NewIconDirectory(std::string_view programPath);

// The name the user typed, made into a file name: blanks around it dropped,
// in capitals as DOS keeps names, ".ICN" added when the name has no
// extension, and a bare name (no drive, no directory) put into `directory`
// (a prefix ending in "\" or ":", or empty), the directory of the name the
// user was offered. Empty when nothing was typed.
std::string IconFileName(std::string_view typed, std::string_view directory);

// Everything up to and including the last separator or the drive's colon;
// empty for a bare name.
std::string_view DirectoryPrefix(std::string_view path);

// Two DOS paths name the same file: equal without regard to case, "/" as "\".
bool SamePath(std::string_view a, std::string_view b);
