/*
 * Reads picture files, lists the pictures of a folder, finds free icon names and writes icons, all
 * through the DOS layer. A picture is loaded whole into a heap block, decoded, given its one-bit
 * form and only then moved over the caller's picture, so a failure at any step leaves the caller's
 * one alone. Nothing is kept between calls. Folders are joined to names without a separator, so
 * they must already end in one.
 */
#include "saver/files.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "icons/picture.h"
#include "platform/dos.h"
#include "platform/dos_names.h"

namespace dos = platform::dos;

namespace {

// Four digits after ICON fill the eight characters of a DOS base name.
constexpr int IconNumberLimit = 9999;
constexpr std::array<std::string_view, 3> PicturePatterns = {"*.PNG", "*.BMP", "*.PBM"};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view LastPart(std::string_view path) {
  return path.substr(DirectoryPrefix(path).size());
}

// The file's bytes in a heap block; a refusal when it cannot be read whole.
icons::Check ReadWhole(std::string_view path, HeapBlock& block) {
  // The handle must be closed on each way out below. The size is tested before the block is
  // allocated, so an empty or oversized file costs no heap; exactly 16 MiB still passes.
  const dos::Handle handle = dos::Open(path, dos::Access::Read);
  if (handle == dos::InvalidHandle) return icons::Refuse(MessagePictureNotFound);
  const int32_t size = dos::Seek(handle, 0, dos::Whence::End);
  // Seeking to the end gave the size; without the way back the read would start there and get
  // nothing.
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
  // A short read counts as failure, and `block` is still untouched here.
  if (got != size) return icons::Refuse(MessagePictureNotFound);
  block = std::move(bytes);
  return icons::Accept();
}

}  // namespace

icons::Verdict ReadPicture(std::string_view path, SaverPicture& picture) {
  HeapBlock bytes;
  const icons::Check read = ReadWhole(path, bytes);
  if (!read.ok()) return icons::Refusal(std::string(read.message));
  SaverPicture opened;
  // The user's rule and threshold carry over to the new picture; the frame starts at 0, 0 by
  // default.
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
  // Matches arrive pattern by pattern, so they are sorted to mix the three types.
  std::sort(names.begin(), names.end());
  return names;
}

// "C:\ICONS\" is asked about as "C:\ICONS", but "C:\" keeps its separator. A bare drive or root is
// answered without asking DOS, as a root has no entry with attributes.
bool IsDirectory(std::string_view path) {
  while (path.size() > 3 && IsSeparator(path.back())) path.remove_suffix(1);
  uint16_t attributes = 0;
  if (path.size() == 2 && path[1] == ':') return true;
  if (path.size() == 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return dos::GetAttributes(path, attributes) == dos::ErrorNone &&
         (attributes & dos::AttrDirectory) != 0;
}

std::string NextFreeName(std::string_view directory) {
  for (int n = 1; n <= IconNumberLimit; ++n) {
    // Eight characters and the terminator.
    std::array<char, 9> name{};
    std::snprintf(name.data(), name.size(), "ICON%04d", n);
    if (PathIsFree(std::string(directory) + name.data() + ".ICN")) return name.data();
  }
  return {};
}

// Only the last part is checked: for "C:\ICONS\CAT.ICN" that is "CAT.ICN".
bool ValidDosName(std::string_view path) {
  return platform::dos::IsValidName(LastPart(path));
}

icons::Check WriteIcon(std::string_view path, const icons::PalmtopImage& icon) {
  const icons::PalmtopImage file = icons::WritePalmtopIcon(icon);
  switch (WriteWholeFile(path, file, "ICNSV")) {
    case WriteDone:
      return icons::Accept();
    case WriteCannotWrite:
      return icons::Refuse(icons::MessageCannotWrite);
    default:
      return icons::Refuse(icons::MessageCannotCreate);
  }
}
