/*
 * Turns text art into icon pixels and file stems into icon file names. ParseArt cuts the text into
 * lines, maps each character through DigitValue and fills colour and transparency together. It
 * stops at the first bad line with a message in error, so pixels may be partly filled when it
 * returns false.
 */
#include "tools/icogen/art.h"

#include <cctype>

namespace icogen {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseArt(std::string_view text, icons::WindowsPixels& pixels, std::string& error) {
  std::size_t row = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline this is the last line, and emptying text ends the loop. A final newline
    // adds no extra row.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // With 32 rows read, one blank last line is let through.
    if (row == icons::WindowsSide) {
      if (line.empty() && text.empty()) break;
      error = "more than 32 lines";
      return false;
    }
    if (line.size() != icons::WindowsSide) {
      error = "line " + std::to_string(row + 1) + " is not 32 characters";
      return false;
    }
    for (std::size_t x = 0; x < icons::WindowsSide; ++x) {
      const char c = line[x];
      if (c == '.') {
        pixels.colour[row][x] = 0;
        pixels.transparent[row][x] = true;
        continue;
      }
      const int value = DigitValue(c);
      if (value < 0) {
        error = "line " + std::to_string(row + 1) + " holds '" + std::string(1, c) + "'";
        return false;
      }
      pixels.colour[row][x] = static_cast<uint8_t>(value);
      pixels.transparent[row][x] = false;
    }
    ++row;
  }
  if (row != icons::WindowsSide) {
    error = "only " + std::to_string(row) + " lines";
    return false;
  }
  return true;
}

std::string IconFileName(std::string_view stem) {
  if (stem.empty() || stem.size() > 8) return "";
  std::string name;
  for (char c : stem) {
    // isalnum and toupper are undefined for negative char values.
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '_' && c != '-') return "";
    name += static_cast<char>(std::toupper(u));
  }
  return name + ".ICO";
}

}  // namespace icogen
