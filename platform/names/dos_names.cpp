#include "platform/dos_names.h"

#include <algorithm>

namespace platform::dos {

bool IsNameCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && NameForbidden.find(c) == std::string_view::npos;
}

bool IsValidName(std::string_view name) {
  auto allNameCharacters = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), IsNameCharacter);
  };
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > NameBaseLength || !allNameCharacters(base)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = name.substr(dot + 1);
  return !extension.empty() && extension.size() <= NameExtensionLength &&
         allNameCharacters(extension);
}

}  // namespace platform::dos
