#include "saver/files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "icons/picture.h"
#include "kit/config/config.h"
#include "platform/dos.h"

namespace dos = platform::dos;

namespace {

// Names tried for the temporary file before giving up; a crash can leave one.
constexpr int TemporaryNameTries = 100;
constexpr int IconNumberLimit = 9999;
constexpr std::string_view GalleryConfigName = "MOSAK.CFG";
constexpr std::string_view GalleryConfigDefault = "C:\\BIN\\MOSAK.CFG";
constexpr std::array<std::string_view, 3> PicturePatterns = {"*.PNG", "*.BMP", "*.PBM"};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view LastPart(std::string_view path) {
  return path.substr(DirectoryPrefix(path).size());
}

// Nothing is created over a read-only file or a directory, nor in a
// directory that is missing or read-only; all of it is known before writing.
bool CanCreate(std::string_view path) {
  uint16_t attributes = 0;
  if (dos::GetAttributes(path, attributes) == dos::ErrorNone &&
      (attributes & (dos::AttrReadOnly | dos::AttrDirectory)) != 0)
    return false;
  std::string_view directory = DirectoryPrefix(path);
  if (!directory.empty() && directory.back() != ':') directory.remove_suffix(1);
  if (directory.empty() || directory.back() == ':') return true;  // a drive's root
  if (dos::GetAttributes(directory, attributes) != dos::ErrorNone) return false;
  return (attributes & dos::AttrDirectory) != 0 && (attributes & dos::AttrReadOnly) == 0;
}

std::string FirstIconDirectory(std::string_view configFile) {
  if (!dos::Exists(configFile)) return {};
  LoadConfigFile(configFile);
  const char* iconPath = ConfigString("Settings", "IconPath", nullptr);
  if (iconPath == nullptr) return {};
  const std::string_view all = iconPath;
  return std::string(Trim(all.substr(0, all.find(';'))));
}

// The file's bytes in a heap block; a refusal when it cannot be read whole.
icons::Check ReadWhole(std::string_view path, HeapBlock& block) {
  const dos::Handle handle = dos::Open(path, dos::Access::Read);
  if (handle == dos::InvalidHandle) return icons::Refuse(MessagePictureNotFound);
  const int32_t size = dos::Seek(handle, 0, dos::Whence::End);
  if (size < 0 || dos::Seek(handle, 0, dos::Whence::Start) != 0) {
    dos::Close(handle);
    return icons::Refuse(MessagePictureNotFound);
  }
  if (size == 0) {
    dos::Close(handle);
    return icons::Refuse(icons::MessageNotAPicture);
  }
  if (size > PictureFileLimit) {
    dos::Close(handle);
    return icons::Refuse(MessageTooLarge);
  }
  HeapBlock bytes(static_cast<std::size_t>(size));
  if (!bytes.ok()) {
    dos::Close(handle);
    return icons::Refuse(MessageNoMemory);
  }
  const int32_t got = dos::Read(handle, bytes.bytes());
  dos::Close(handle);
  if (got != size) return icons::Refuse(MessagePictureNotFound);
  block = std::move(bytes);
  return icons::Accept();
}

}  // namespace

std::string_view DirectoryPrefix(std::string_view path) {
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

icons::Verdict ReadPicture(std::string_view path, SaverPicture& picture) {
  HeapBlock bytes;
  const icons::Check read = ReadWhole(path, bytes);
  if (!read.ok()) return icons::Refusal(std::string(read.message));
  SaverPicture opened;
  opened.rule = picture.rule;
  opened.threshold = picture.threshold;
  icons::Verdict decoded = icons::ReadPicture(bytes.bytes(), opened.image);
  if (!decoded.ok()) return decoded;
  bytes = HeapBlock();  // the file's bytes make room for the picture
  opened.width = opened.image.width;
  opened.height = opened.image.height;
  opened.held = HeapBlock(HeldBytes(opened.width, opened.height));
  if (!opened.held.ok()) return icons::Refusal(std::string(MessageNoMemory));
  MakeOneBit(opened);
  picture = std::move(opened);
  return {};
}

std::vector<std::string> ListPictures(std::string_view folder) {
  std::vector<std::string> names;
  for (const std::string_view pattern : PicturePatterns) {
    dos::FindRecord record;
    const std::string search = std::string(folder) + std::string(pattern);
    for (int found = dos::FindFirst(search, 0, record); found == dos::ErrorNone;
         found = dos::FindNext(record))
      names.emplace_back(record.name.data());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsDirectory(std::string_view path) {
  while (path.size() > 3 && IsSeparator(path.back())) path.remove_suffix(1);
  uint16_t attributes = 0;
  if (path.size() == 2 && path[1] == ':') return true;
  if (path.size() == 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return dos::GetAttributes(path, attributes) == dos::ErrorNone &&
         (attributes & dos::AttrDirectory) != 0;
}

std::string IconDirectory(std::string_view programPath) {
  std::string directory = FirstIconDirectory(std::string(DirectoryPrefix(programPath)) +
                                             std::string(GalleryConfigName));
  if (directory.empty()) directory = FirstIconDirectory(GalleryConfigDefault);
  if (directory.empty()) {
    if (programPath.size() >= 2 && programPath[1] == ':')
      return std::string(programPath.substr(0, 2)) + "\\";
    return {};
  }
  if (!IsSeparator(directory.back()) && directory.back() != ':') directory += '\\';
  return directory;
}

std::string NextFreeName(std::string_view directory) {
  for (int n = 1; n <= IconNumberLimit; ++n) {
    std::array<char, 9> name{};
    std::snprintf(name.data(), name.size(), "ICON%04d", n);
    if (PathIsFree(std::string(directory) + name.data() + ".ICN")) return name.data();
  }
  return {};
}

std::string IconFileName(std::string_view typed, std::string_view directory) {
  std::string name(Trim(typed));
  if (name.empty()) return name;
  if (DirectoryPrefix(name).empty()) name = std::string(directory) + name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string_view last = LastPart(name);
  if (!last.empty() && last.find('.') == std::string_view::npos) name += ".ICN";
  return name;
}

bool ValidDosName(std::string_view path) {
  const std::string_view name = LastPart(path);
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  for (const char c : name) {
    if (c == '.') continue;
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("*?/\\:\"<>|+=;,[] ").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

bool PathIsFree(std::string_view path) {
  uint16_t attributes = 0;
  return dos::GetAttributes(path, attributes) != dos::ErrorNone;
}

icons::Check WriteIcon(std::string_view path, const icons::PalmtopImage& icon) {
  if (!CanCreate(path)) return icons::Refuse(icons::MessageCannotCreate);
  const std::string prefix(DirectoryPrefix(path));
  std::string temporary;
  dos::Handle handle = dos::InvalidHandle;
  for (int k = 0; k < TemporaryNameTries && handle == dos::InvalidHandle; ++k) {
    std::array<char, 13> name{};
    std::snprintf(name.data(), name.size(), "ICNSV%03d.$$$", k);
    temporary = prefix + name.data();
    handle = dos::CreateNew(temporary);
    // Taken by another file: try the next name; any other refusal is final.
    if (handle == dos::InvalidHandle && !dos::Exists(temporary))
      return icons::Refuse(icons::MessageCannotCreate);
  }
  if (handle == dos::InvalidHandle) return icons::Refuse(icons::MessageCannotCreate);

  const icons::PalmtopImage file = icons::WritePalmtopIcon(icon);
  const int32_t written = dos::Write(handle, file);
  const bool closed = dos::Close(handle) == 0;
  if (written != static_cast<int32_t>(file.size()) || !closed) {
    dos::Delete(temporary);
    return icons::Refuse(icons::MessageCannotWrite);
  }
  if (dos::Replace(temporary, path) != dos::ErrorNone) {
    dos::Delete(temporary);
    return icons::Refuse(icons::MessageCannotCreate);
  }
  return icons::Accept();
}
