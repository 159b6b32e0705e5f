/*
 * Reads and writes icon files through the DOS layer and works out the names and directories for
 * saving. WriteIconFile checks the target first, writes a temporary file beside it and only then
 * puts that in the target's place, so a failed write leaves the old icon alone. NewIconDirectory
 * finds the directory offered for a new icon, and IconFileName turns what the user typed into a
 * full name. Most of the path functions rest on DirectoryPrefix, which keeps the closing separator
 * or colon.
 */
#include "editor/storage.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "kit/config/config.h"
#include "platform/dos.h"

namespace dos = platform::dos;

namespace {

// Names tried for the temporary file before giving up; a crash can leave one.
constexpr int TemporaryNameTries = 100;
constexpr std::string_view GalleryConfigName = "MOSAK.CFG";
constexpr std::string_view GalleryConfigDefault = "C:\\BIN\\MOSAK.CFG";

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Nothing is created over a read-only file or a directory, nor in a
// directory that is missing or read-only; all of it is known before writing.
bool CanCreate(std::string_view path) {
  uint16_t attributes = 0;
  // No attributes means that nothing has this name yet, which is no obstacle.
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
  // The gallery skips empty entries, so its first directory is the first
  // that holds something.
  for (std::string_view rest = iconPath; !rest.empty();) {
    // For "; ;C:\A;D:\B" the first two entries are empty after trimming, and the answer is C:\A.
    const std::size_t end = rest.find(';');
    const std::string_view entry = Trim(rest.substr(0, end));
    if (!entry.empty()) return std::string(entry);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string_view DirectoryPrefix(std::string_view path) {
  const std::size_t end = path.find_last_of("\\/:");
  // Keeping the separator lets a file name be appended directly: C:\ICONS\CAT.ICN gives C:\ICONS\,
  // and A:CAT.ICN gives A:.
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

icons::Check ReadIconFile(std::string_view path, icons::PalmtopImage& picture) {
  const dos::Handle handle = dos::Open(path, dos::Access::Read);
  if (handle == dos::InvalidHandle) return icons::Refuse(icons::MessageIcnNotFound);
  std::array<uint8_t, icons::PalmtopReadLimit> buffer{};
  const int32_t got = dos::Read(handle, buffer);
  // Closed before the result is looked at, so a failed read does not leave the handle open.
  dos::Close(handle);
  if (got < 0) return icons::Refuse(icons::MessageIcnNotFound);
  // Only the bytes really read are passed on; the rest of the buffer is zeros and not part of the
  // file.
  return icons::ReadPalmtopIcon(std::span(buffer).first(static_cast<std::size_t>(got)), picture);
}

bool PathIsFree(std::string_view path) {
  uint16_t attributes = 0;
  // A directory has attributes too, so its name counts as taken.
  return dos::GetAttributes(path, attributes) != dos::ErrorNone;
}

icons::Check WriteIconFile(std::string_view path, const icons::PalmtopImage& picture) {
  if (!CanCreate(path)) return icons::Refuse(MessageCannotCreate);
  const std::string prefix(DirectoryPrefix(path));
  std::string temporary;
  dos::Handle handle = dos::InvalidHandle;
  for (int k = 0; k < TemporaryNameTries && handle == dos::InvalidHandle; ++k) {
    // ICNED007.$$$ has 12 characters, and the 13th is the closing zero; k stays below 100, so
    // three digits suffice.
    std::array<char, 13> name{};
    std::snprintf(name.data(), name.size(), "ICNED%03d.$$$", k);
    temporary = prefix + name.data();
    handle = dos::CreateNew(temporary);
    // Taken by another file: try the next name; any other refusal is final.
    if (handle == dos::InvalidHandle && !dos::Exists(temporary))
      return icons::Refuse(MessageCannotCreate);
  }
  if (handle == dos::InvalidHandle) return icons::Refuse(MessageCannotCreate);

  const icons::PalmtopImage file = icons::WritePalmtopIcon(picture);
  const int32_t written = dos::Write(handle, file);
  const bool closed = dos::Close(handle) == 0;
  // A short count is a failure as well as an error, and so is a failed close; the target has not
  // been touched up to here.
  if (written != static_cast<int32_t>(file.size()) || !closed) {
    dos::Delete(temporary);
    return icons::Refuse(MessageCannotWrite);
  }
  if (dos::Replace(temporary, path) != dos::ErrorNone) {
    dos::Delete(temporary);
    return icons::Refuse(MessageCannotCreate);
  }
  return icons::Accept();
}

std::string NewIconDirectory(std::string_view programPath) {
  // The configuration beside the program comes first, then the one at the fixed path, then the
  // root of the program's drive; without a drive letter the answer is empty.
  std::string directory = FirstIconDirectory(std::string(DirectoryPrefix(programPath)) +
                                             std::string(GalleryConfigName));
  if (directory.empty()) directory = FirstIconDirectory(GalleryConfigDefault);
  if (directory.empty()) {
    // The program's own drive: a path without a drive is on it.
    if (programPath.size() >= 2 && programPath[1] == ':')
      return std::string(programPath.substr(0, 2)) + "\\";
    return {};
  }
  // IconFileName puts the name straight behind this: C:\ICONS needs the backslash, while D: is
  // left as it is.
  if (!IsSeparator(directory.back()) && directory.back() != ':') directory += '\\';
  return directory;
}

std::string IconFileName(std::string_view typed, std::string_view directory) {
  std::string name(Trim(typed));
  if (name.empty()) return name;
  // A name typed with a directory or drive of its own keeps it; only a bare name gets the offered
  // directory.
  if (DirectoryPrefix(name).empty()) name = std::string(directory) + name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t base = name.find_last_of("\\/:");
  const std::string_view last =
      std::string_view(name).substr(base == std::string::npos ? 0 : base + 1);
  if (!last.empty() && last.find('.') == std::string_view::npos) name += ".ICN";
  return name;
}

bool SamePath(std::string_view a, std::string_view b) {
  // Each character is compared with its counterpart, so different lengths settle it at once;
  // c:/cat.icn and C:\CAT.ICN are the same.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = IsSeparator(a[i])
                       ? '\\'
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(a[i])));
    const char y = IsSeparator(b[i])
                       ? '\\'
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(b[i])));
    if (x != y) return false;
  }
  return true;
}
