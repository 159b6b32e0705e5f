#pragma once
// The saver's files, through DOS: reading a picture into the heap, the
// pictures a folder holds, the names icons are offered under, and writing an
// icon whole. Where icons go and the names typed for them are the kit's
// (kit/config/icon_files.h).

#include <string>
#include <string_view>
#include <vector>

#include "icons/check.h"
#include "icons/palmtop_icon.h"
#include "kit/config/icon_files.h"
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

// The first free name ICON0001 to ICON9999 (without ".ICN") in `directory`,
// or "" when all are taken.
std::string NextFreeName(std::string_view directory);
// True when the last part of `path` is a DOS 8.3 name.
bool ValidDosName(std::string_view path);
// Writes the icon's 200 bytes under a temporary name beside the file `path`
// names (for a symbolic link, beside the file it points to) and moves that
// over `path` only when all of it is written; a temporary left by a killed
// save is taken over. Refusals: icons::MessageCannotCreate,
// icons::MessageCannotWrite.
icons::Check WriteIcon(std::string_view path, const icons::PalmtopImage& icon);
