/*
 * Measures the lines, frames them with a window, then blocks on one key before closing it.
 */
#include "kit/dialogs/help.h"

#include <algorithm>

#include "kit/bars/bars.h"
#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"
#include "kit/windows/windows.h"

namespace {

const KeyLabels PressAnyKey = {nullptr, "Press", "Any", "Key", nullptr,
                               nullptr, "Press", "Any", "Key", nullptr};

}  // namespace

void ShowHelpLines(const char* title, std::span<const char* const> lines, int16_t bottom) {
  int16_t widest = 0;
  for (const char* line : lines) widest = std::max(widest, TextWidthFn(Font10x11, line));
  // With a widest line of 300 pixels, left is 170 and the window runs from 155 to 485.
  const auto left = static_cast<int16_t>((ScreenWidth - widest) / 2);
  Window* window = WindowOpen(WinStylePlain, static_cast<int16_t>(left - 15), 14,
                              static_cast<int16_t>(left + widest + 15), bottom, title);
  // Rows start at 32, 44, 56 and so on whatever `bottom` is, so the caller picks a `bottom` that
  // holds them: ten lines reach row 150.
  for (std::size_t i = 0; i < lines.size(); ++i)
    DrawTextFn(left, static_cast<int16_t>(32 + 12 * static_cast<int16_t>(i)), RuleCell, Font10x11,
               lines[i]);
  DrawKeyLabels(PressAnyKey);
  ReadKey();
  WindowClose(window);
}
