#include "platform/dos_names.h"

#include <algorithm>
#include <array>

namespace platform::dos {

// A table, made from the rule once: every name of a folder of 100,000 icons
// is checked at each read of it.
constexpr std::array<bool, 256> NameCharacters = [] {
  std::array<bool, 256> table{};
  for (int byte = 0x20; byte < 0x7F; ++byte)
    table[static_cast<std::size_t>(byte)] =
        NameForbidden.find(static_cast<char>(byte)) == std::string_view::npos;
  return table;
}();

bool IsNameCharacter(char c) {
  return NameCharacters[static_cast<unsigned char>(c)];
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
