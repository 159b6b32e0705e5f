#pragma once
// A program's file on the web page's drives: one line, the marker and the
// name of a program of the module ("PALMTOP-WEB MOSAK").

#include <cstddef>
#include <string>
#include <string_view>

namespace palmtop::dos {

constexpr std::string_view ProgramFileMarker = "PALMTOP-WEB ";
constexpr std::size_t ProgramFileLimit = 64;

// The program a file's first bytes name, or "" for any other file.
inline std::string ProgramOfFile(std::string_view head) {
  if (head.substr(0, ProgramFileMarker.size()) != ProgramFileMarker) return {};
  std::string_view name = head.substr(ProgramFileMarker.size());
  name = name.substr(0, name.find('\n'));
  for (char c : name)
    if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return {};
  return std::string(name);
}

}  // namespace palmtop::dos
