/*
 * Turns the text of a colour list into the `selected` flags of the table. The list is cut at its
 * commas, and each entry is trimmed and looked up first as a number, then among the table's own
 * names. Choices gather in a local array and reach the table only after the last entry has been
 * understood.
 */
#include "cli/colours.h"

#include <array>
#include <cctype>
#include <charconv>

namespace cli {

namespace {

std::string_view Trim(std::string_view text) {
  // The cast matters: `isspace` is undefined for a negative `char`, which any byte above 0x7F may
  // be.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Lower case, one blank for any run of blanks, "-" and "_", "gray" as "grey".
std::string Normalised(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const bool blank = c == ' ' || c == '-' || c == '_' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  // The search resumes at the same place and still moves on, since "grey" no longer matches there.
  for (std::size_t at = out.find("gray"); at != std::string::npos; at = out.find("gray", at))
    out.replace(at, 4, "grey");
  return out;
}

// Only an entry that is a number from end to end counts as one: "16" and "-1" are refused
// outright, while "3x" goes on to the names. Both sides are normalised, so "Dark_Gray" finds "Dark
// grey" as "dark grey".
int ColourNumber(std::string_view entry, const icons::ColourTable& table) {
  int number = -1;
  const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), number);
  if (ec == std::errc() && end == entry.data() + entry.size())
    return number >= 0 && number < icons::ColourCount ? number : -1;
  const std::string wanted = Normalised(entry);
  for (int k = 0; k < icons::ColourCount; ++k)
    if (Normalised(table[static_cast<std::size_t>(k)].name) == wanted) return k;
  return -1;
}

}  // namespace

bool ParseColourList(std::string_view list, icons::ColourTable& table, std::string& error) {
  std::array<bool, icons::ColourCount> chosen{};
  // A list of blanks alone skips the loop and so clears the selection. Inside the loop an empty
  // entry is looked up like any other, as after the comma of "3,".
  if (!Trim(list).empty()) {
    for (;;) {
      const std::size_t comma = list.find(',');
      const std::string_view entry = Trim(list.substr(0, comma));
      const int k = ColourNumber(entry, table);
      if (k < 0) {
        error = "unknown colour \"" + std::string(entry) +
                "\" (0 to 15, or a name such as \"dark grey\")";
        return false;
      }
      chosen[static_cast<std::size_t>(k)] = true;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  for (std::size_t k = 0; k < chosen.size(); ++k) table[k].selected = chosen[k] ? 1 : 0;
  return true;
}

}  // namespace cli
