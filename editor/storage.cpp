#include "editor/storage.h"

#include <array>
#include <cctype>

#include "platform/dos.h"

namespace dos = platform::dos;

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

icons::Check ReadIconFile(std::string_view path, icons::PalmtopImage& picture) {
  const dos::Handle handle = dos::Open(path, dos::Access::Read);
  if (handle == dos::InvalidHandle) return icons::Refuse(icons::MessageIcnNotFound);
  std::array<uint8_t, icons::PalmtopReadLimit> buffer{};
  const int32_t got = dos::Read(handle, buffer);
  dos::Close(handle);
  if (got < 0) return icons::Refuse(icons::MessageIcnNotFound);
  return icons::ReadPalmtopIcon(std::span(buffer).first(static_cast<std::size_t>(got)), picture);
}

icons::Check WriteIconFile(std::string_view path, const icons::PalmtopImage& picture) {
  const icons::PalmtopImage file = icons::WritePalmtopIcon(picture);
  switch (WriteWholeFile(path, file, "ICNED")) {
    case WriteDone:
      return icons::Accept();
    case WriteCannotWrite:
      return icons::Refuse(MessageCannotWrite);
    default:
      return icons::Refuse(MessageCannotCreate);
  }
}

bool SamePath(std::string_view a, std::string_view b) {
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
