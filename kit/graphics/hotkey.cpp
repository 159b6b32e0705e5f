/*
 * Measures and draws labels in which an '&' marks the hotkey. Both functions work through the
 * replaceable hooks TextWidthFn, DrawTextFn and FontHeightFn, so measuring and drawing follow
 * whichever hooks are installed at the time of the call.
 */
#include "kit/graphics/hotkey.h"

#include <algorithm>
#include <array>

#include "kit/graphics/graphics.h"

namespace {
constexpr char LiteralAmpersand = 0x13;
}

int16_t HotkeyTextWidth(uint16_t font, std::string_view text) {
  const int16_t width = TextWidthFn(font, text);
  if (text.find('&') == std::string_view::npos) return width;
  return static_cast<int16_t>(width - TextWidthFn(font, "&"));
}

void DrawHotkeyText(int16_t x, int16_t y, uint16_t rule, uint16_t font, std::string_view text) {
  // The limit leaves room in the 80-byte copy for the final zero.
  if (text.size() > HotkeyTextLimit) return;
  std::array<char, HotkeyTextLimit + 1> copy{};
  std::copy(text.begin(), text.end(), copy.begin());
  std::size_t length = text.size();
  // The mark is the first '&' of the text as given; a 13h before it is a
  // literal '&' and no mark.
  const std::size_t mark = text.find('&');
  std::replace(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(length), LiteralAmpersand,
               '&');
  int16_t markX = 0;
  if (mark != std::string_view::npos) {
    // Measured on the prefix before the mark is closed up: "E&xit" has mark 1, so markX is the
    // width of "E", and the copy becomes "Exit" with length 4.
    markX = TextWidthFn(font, std::string_view(copy.data(), mark));
    std::copy(copy.begin() + static_cast<std::ptrdiff_t>(mark + 1),
              copy.begin() + static_cast<std::ptrdiff_t>(length),
              copy.begin() + static_cast<std::ptrdiff_t>(mark));
    --length;
    copy[length] = '\0';
  }
  DrawTextFn(x, y, rule, font, std::string_view(copy.data(), length));
  if (mark != std::string_view::npos) {
    const auto underline = static_cast<int16_t>(y + FontHeightFn(font));
    const auto left = static_cast<int16_t>(x + markX);
    GrLine(left, underline, static_cast<int16_t>(left + TextWidthFn(font, "&") - 1), underline);
  }
}
