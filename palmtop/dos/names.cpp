// 8.3 names, capitals, wildcards and drive letters.

#include <algorithm>
#include <cstdio>

#include "palmtop/dos.h"
#include "platform/dos_names.h"

namespace palmtop::dos {
namespace {

// Turns DOS names, patterns and drive letters into forms that can be compared, stored or printed.
// Wildcard matching lays pattern and name out as fixed-width capital fields and compares them
// position by position. Drive letters become indexes into a table the caller owns, whose slots
// hold host directories ended by a NUL. The last functions build printable text, quoting what
// would be ambiguous.
constexpr std::size_t BaseLength = platform::dos::NameBaseLength;
constexpr std::size_t ExtensionLength = platform::dos::NameExtensionLength;

// Changes only ASCII a to z, whatever the locale, so bytes from 80h up pass through unchanged.
char Capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The 11-character FCB form of a name or pattern: name and extension padded
// with blanks, a "*" filling the rest of its field with "?".
std::array<char, BaseLength + ExtensionLength> Fields(std::string_view text) {
  std::array<char, BaseLength + ExtensionLength> fields;
  fields.fill(' ');
  const std::size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  auto fill = [&fields](std::string_view part, std::size_t start, std::size_t length) {
    for (std::size_t i = 0; i < length && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(fields.begin() + static_cast<std::ptrdiff_t>(start + i),
                  fields.begin() + static_cast<std::ptrdiff_t>(start + length), '?');
        // Whatever follows the star in its field is ignored: "A*B" gives the same field as "A*".
        return;
      }
      fields[start + i] = Capital(part[i]);
    }
  };
  fill(base, 0, BaseLength);
  fill(extension, BaseLength, ExtensionLength);
  return fields;
}

}  // namespace

int DriveIndex(char letter) {
  const char c = Capital(letter);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

bool MapDrive(DriveTable& drives, char letter, std::string_view hostDirectory) {
  const int index = DriveIndex(letter);
  // An embedded NUL is refused because DriveDirectory would cut the path there. A refused call
  // leaves the table as it was.
  if (index < 0 || hostDirectory.size() >= HostPathCapacity ||
      hostDirectory.find('\0') != std::string_view::npos) {
    return false;
  }
  auto& slot = drives[static_cast<std::size_t>(index)];
  // Clears the old path first, or a shorter new one would keep its tail.
  slot.fill('\0');
  std::copy(hostDirectory.begin(), hostDirectory.end(), slot.begin());
  return true;
}

// The view points into `drives`, so it must not outlive the table or a remapping of that drive.
std::string_view DriveDirectory(const DriveTable& drives, int index) {
  if (index < 0 || index >= DriveCount) return {};
  const auto& slot = drives[static_cast<std::size_t>(index)];
  const auto end = std::find(slot.begin(), slot.end(), '\0');
  return std::string_view(slot.data(), static_cast<std::size_t>(end - slot.begin()));
}

int ProgramDrive(std::string_view argument0) {
  if (argument0.size() >= 2 && argument0[1] == ':') {
    const int index = DriveIndex(argument0[0]);
    if (index >= 0) return index;
  }
  return DriveIndex('C');
}

bool IsValidName(std::string_view name) {
  return platform::dos::IsValidName(name);
}

std::string Capitals(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(), Capital);
  return result;
}

// A "?" also matches the blank padding, so "A?" matches "A". A bare "*" leaves the extension blank
// and matches only names without one.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const auto wanted = Fields(pattern);
  const auto given = Fields(name);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != given[i]) return false;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 80h up would be negative and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Holds a backslash, an x, two hex digits and the ending NUL.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      result += escape;
    } else {
      result += c;
    }
  }
  result += '"';
  return result;
}

std::string StartLine(std::string_view program, std::span<const std::string> args) {
  auto plain = [](std::string_view text) {
    // Empty text counts as not plain, so it shows as a pair of quotes instead of vanishing.
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte <= 0x20 || byte == 0x7F || c == '"';
    });
  };
  std::string line = "START ";
  line += plain(program) ? std::string(program) : Quoted(program);
  // Starts at 1, as `program` stands in place of args[0]: A.EXE with a second argument of x y
  // gives START A.EXE "x y".
  for (std::size_t i = 1; i < args.size(); ++i) {
    line += ' ';
    line += plain(args[i]) ? args[i] : Quoted(args[i]);
  }
  return line;
}

}  // namespace palmtop::dos
