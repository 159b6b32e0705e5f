#pragma once
// The editor's files, through DOS: reading an icon and writing one whole.
// Where new icons are offered to go and the names typed for them are the
// kit's (kit/config/icon_files.h).

#include <string>
#include <string_view>

#include "icons/check.h"
#include "icons/palmtop_icon.h"
#include "kit/config/icon_files.h"

using icons::MessageCannotCreate;
using icons::MessageCannotWrite;

// Reads and checks a palmtop icon; on acceptance fills `picture`. Refusals
// carry the icon layer's messages ("File does not exist" when it cannot be
// opened).
icons::Check ReadIconFile(std::string_view path, icons::PalmtopImage& picture);

// Writes the 200 bytes of `picture` under a temporary 8.3 name beside the
// file `path` names (for a symbolic link, beside the file it points to) and
// moves that over `path` only when all of it is written, so that a failed
// write leaves the old file as it was and no part of a file; a temporary
// left by a killed save is taken over. Refusals: MessageCannotCreate (a
// read-only file, a directory of that name, a missing or read-only
// directory), MessageCannotWrite.
icons::Check WriteIconFile(std::string_view path, const icons::PalmtopImage& picture);

// Two DOS paths name the same file: equal without regard to case, "/" as "\".
bool SamePath(std::string_view a, std::string_view b);
