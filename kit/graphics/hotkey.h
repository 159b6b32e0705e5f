#pragma once
// Labels with an '&' hotkey mark, shared by the menus and the dialog
// controls: the mark is left out and the character after it underlined;
// character 13h stands for a literal '&'.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The text's width through TextWidthFn, less one "&" when it holds an '&'.
int16_t HotkeyTextWidth(uint16_t font, std::string_view text);
// The text through DrawTextFn without its first '&', the marked character
// underlined on the row just below the cell; 13h shows as '&'. A text longer
// than 79 characters is not drawn.
void DrawHotkeyText(int16_t x, int16_t y, uint16_t rule, uint16_t font, std::string_view text);
constexpr std::size_t HotkeyTextLimit = 79;
