/*
 * Works out where a new icon file goes and writes it. The directory is the first non-empty one in
 * the gallery's configured icon path, else the root of the program's drive; a typed name is
 * completed with it and an extension. The bytes go to a temporary file, committed to the final
 * name only after all were written. Settings files read on the way are added to the shared
 * configuration list and stay there.
 */
#include "kit/config/icon_files.h"

#include <cctype>

#include "kit/config/config.h"
#include "platform/dos.h"

namespace dos = platform::dos;

namespace {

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
  if (dos::GetAttributes(path, attributes) == dos::ErrorNone &&
      (attributes & (dos::AttrReadOnly | dos::AttrDirectory)) != 0)
    return false;
  std::string_view directory = DirectoryPrefix(path);
  // "C:\ICONS\" is queried as "C:\ICONS", while "C:\" shrinks to "C:" and "\" to nothing, which
  // the next test lets through. A bare name has no directory to query and passes too.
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
    // With " ;C:\ICONS;D:\X" the blank entry is passed over and C:\ICONS is the answer.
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
  // The separator or colon stays on the end: "C:A.ICN" gives "C:", and a bare name gives nothing.
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

bool PathIsFree(std::string_view path) {
  uint16_t attributes = 0;
  return dos::GetAttributes(path, attributes) != dos::ErrorNone;
}

int WriteWholeFile(std::string_view path, std::span<const uint8_t> bytes, std::string_view stem) {
  if (!CanCreate(path)) return WriteCannotCreate;
  const dos::Handle handle = dos::CreateTemporary(path, stem);
  if (handle == dos::InvalidHandle) return WriteCannotCreate;
  // A count short of the full size is a failure too, not just an error code.
  if (dos::Write(handle, bytes) != static_cast<int32_t>(bytes.size())) {
    dos::DiscardTemporary(handle);
    return WriteCannotWrite;
  }
  if (dos::CommitTemporary(handle, path) != dos::ErrorNone) return WriteCannotCreate;
  return WriteDone;
}

std::string NewIconDirectory(std::string_view programPath) {
  std::string directory = FirstIconDirectory(std::string(DirectoryPrefix(programPath)) +
                                             std::string(GalleryConfigName));
  // Tried when the file beside the program is absent or yields no directory.
  if (directory.empty()) directory = FirstIconDirectory(GalleryConfigDefault);
  if (directory.empty()) {
    // The program's own drive: a path without a drive is on it.
    if (programPath.size() >= 2 && programPath[1] == ':')
      return std::string(programPath.substr(0, 2)) + "\\";
    return {};
  }
  // "D:" is left alone, since a separator would turn the drive's current directory into its root.
  if (!IsSeparator(directory.back()) && directory.back() != ':') directory += '\\';
  return directory;
}

std::string IconFileName(std::string_view typed, std::string_view directory) {
  std::string name(Trim(typed));
  if (name.empty()) return name;
  // The two parts are simply joined, so `directory` must end in a separator or colon, as
  // NewIconDirectory leaves it when not empty.
  if (DirectoryPrefix(name).empty()) name = std::string(directory) + name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only the part after the directory is searched for a dot: "C:\A.B\SUN" still becomes
  // "C:\A.B\SUN.ICN". A name ending in a separator gets no extension.
  const std::string_view last = std::string_view(name).substr(DirectoryPrefix(name).size());
  if (!last.empty() && last.find('.') == std::string_view::npos) name += ".ICN";
  return name;
}
