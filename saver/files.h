#pragma once
// The saver's files, through DOS: reading a picture into the heap, the
// pictures a folder holds, where icons go and under which names, and writing
// an icon through a temporary file renamed over the target.

#include <string>
#include <string_view>
#include <vector>

#include "icons/check.h"
#include "icons/palmtop_icon.h"
#include "saver/picture.h"

// The folder the open dialog lists first.
constexpr std::string_view PicturesFolder = "C:\\PICTURES\\";
// A DOS path with its terminator fits this many bytes.
constexpr std::size_t PathBufferSize = 80;
// The largest picture file read.
constexpr int32_t PictureFileLimit = 16 * 1024 * 1024;

constexpr std::string_view MessagePictureNotFound = "File does not exist";
constexpr std::string_view MessageNoMemory = "Not enough memory for this picture";
constexpr std::string_view MessageTooLarge = "Picture file too large";
constexpr std::string_view MessageNameTooLong = "Name too long for DOS (79 characters)";
constexpr std::string_view MessageBadName = "Not a DOS file name (8 letters, .ICN)";

// Reads and decodes the picture at `path` into `picture` (its pixels and the
// one-bit picture by its rule, the frame at the top left). Refusals: the
// reader's own message, MessagePictureNotFound, MessageTooLarge (a file
// beyond PictureFileLimit), MessageNoMemory. A refusal leaves `picture` as
// it was.
icons::Verdict ReadPicture(std::string_view path, SaverPicture& picture);

// The pictures of a folder (a prefix ending in "\" or ":"): the names of its
// .PNG, .BMP and .PBM files, in the order of their names.
std::vector<std::string> ListPictures(std::string_view folder);
// True when `path` names a directory.
bool IsDirectory(std::string_view path);

// Where icons go, as a prefix ending in "\": the first directory of the
// gallery's IconPath in MOSAK.CFG beside this program, else in
// C:\BIN\MOSAK.CFG; else the root of the program's own drive.
std::string IconDirectory(std::string_view programPath);
// The first free name ICON0001 to ICON9999 (without ".ICN") in `directory`,
// or "" when all are taken.
std::string NextFreeName(std::string_view directory);
// The typed name made into a path: blanks around it dropped, in capitals,
// ".ICN" added without an extension, and a bare name put into `directory`.
// Empty when nothing was typed.
std::string IconFileName(std::string_view typed, std::string_view directory);
// True when the last part of `path` is a DOS 8.3 name.
bool ValidDosName(std::string_view path);
// True when nothing of that name exists.
bool PathIsFree(std::string_view path);
// Writes the icon's 200 bytes under a temporary name in the target's
// directory and renames that over `path` only when all of it is written.
// Refusals: icons::MessageCannotCreate, icons::MessageCannotWrite.
icons::Check WriteIcon(std::string_view path, const icons::PalmtopImage& icon);

// Everything up to and including the last separator or the drive's colon.
std::string_view DirectoryPrefix(std::string_view path);
