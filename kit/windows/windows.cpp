/*
 * Draws framed windows with optional shadow, title and saved background. WindowOpen saves the
 * screen first, then paints from back to front and narrows the client area as the frame and title
 * take their share; WindowClose puts the saved image back and frees both blocks. Each window
 * restores just what was under it at opening, so overlapping windows must be closed in reverse
 * order. The fill pattern set here stays set, and the menus rely on it for greyed items.
 */
#include "kit/windows/windows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/graphics/start.h"

namespace {

constexpr int16_t ScreenRight = ScreenWidth - 1;
constexpr int16_t ScreenBottom = ScreenHeight - 1;
constexpr int32_t LargestBlock = 0xFFFF;

// Saves the screen under the window and its shadow, clipped at the screen's
// right and bottom edges: the image may be smaller than its block. The block
// starts zeroed, so a rectangle wholly off the screen saves an empty image
// that puts nothing back.
void SaveUnder(Window& w) {
  const int32_t shadow = (w.style & WinShadow) != 0 ? 1 : 0;
  const int32_t width = int32_t{w.x2} - w.x1 + 1 + ShadowDx * shadow;
  const int32_t height = int32_t{w.y2} - w.y1 + 1 + ShadowDy * shadow;
  // Rows take whole bytes: 101 pixels need 13, so 50 rows need 650 plus the header. An empty
  // rectangle gives 0, which ends the program below like a failed allocation.
  const int32_t size =
      width > 0 && height > 0 ? (width + 7) / 8 * height + int32_t{ImageHeaderBytes} : 0;
  void* block = size > 0 && size <= LargestBlock ? KitAlloc(static_cast<uint16_t>(size)) : nullptr;
  if (block == nullptr) AbortWithMessage("Out of memory", 1);
  std::memset(block, 0, static_cast<std::size_t>(size));
  w.saveBuf = {static_cast<uint8_t*>(block), static_cast<std::size_t>(size)};
  const auto right = static_cast<int16_t>(std::min<int32_t>(w.x1 + width - 1, ScreenRight));
  const auto bottom = static_cast<int16_t>(std::min<int32_t>(w.y1 + height - 1, ScreenBottom));
  if (right >= w.x1 && bottom >= w.y1) GrGetImage(w.x1, w.y1, right, bottom, w.saveBuf);
}

void DrawShadow(const Window& w) {
  // Blanked from x1 + 5 but patterned from x1 + 6: one blank column stays
  // between the window's left edge and the shadow below it.
  GrSetColor(0);
  GrBox(static_cast<int16_t>(w.x2 + 1), static_cast<int16_t>(w.y1 + ShadowDy),
        static_cast<int16_t>(w.x2 + ShadowDx), static_cast<int16_t>(w.y2 + ShadowDy), BoxSolid);
  GrBox(static_cast<int16_t>(w.x1 + ShadowDx - 1), static_cast<int16_t>(w.y2 + 1),
        static_cast<int16_t>(w.x2 + ShadowDx), static_cast<int16_t>(w.y2 + ShadowDy), BoxSolid);
  // The pattern is the current fill mask, which WindowOpen must set before calling this.
  GrSetColor(1);
  GrBox(static_cast<int16_t>(w.x2 + 1), static_cast<int16_t>(w.y1 + ShadowDy),
        static_cast<int16_t>(w.x2 + ShadowDx), static_cast<int16_t>(w.y2 + ShadowDy), BoxPattern);
  GrBox(static_cast<int16_t>(w.x1 + ShadowDx), static_cast<int16_t>(w.y2 + 1),
        static_cast<int16_t>(w.x2 + ShadowDx), static_cast<int16_t>(w.y2 + ShadowDy), BoxPattern);
}

void DrawTitle(Window& w, int16_t frame, std::string_view title) {
  const auto cellWidth = static_cast<int16_t>(w.font >> 8);
  const auto cellHeight = static_cast<int16_t>(w.font & 0xFF);
  // The bar replaces the top frame when it is taller. For an 11-high cell and a frame of 1 it is
  // 12 high, so the client area starts at y1 + 12 and loses 11 more rows, the frame's own having
  // been taken off already.
  const auto bar = static_cast<int16_t>(cellHeight + 1 > frame ? cellHeight + 1 : frame);
  GrSelectFont(w.font);
  GrBox(w.x1, w.y1, w.x2, static_cast<int16_t>(w.y1 + bar - 1), BoxSolid);
  w.clientY = static_cast<int16_t>(w.y1 + bar);
  w.clientHeight = static_cast<int16_t>(w.clientHeight - (bar - frame));
  GrSetRule(RuleInvert);
  // The width is cells times characters, not measured through the hooks.
  const auto length = static_cast<int16_t>(title.size());
  // In a window from 0 to 199, five characters 10 wide start at (199 - 50) / 2 = 74.
  const auto x = static_cast<int16_t>(w.x1 + ((w.x2 - w.x1) - cellWidth * length) / 2);
  const auto y = static_cast<int16_t>(w.y1 + (bar - cellHeight) / 2 + 1);
  GrWriteText(x, y, title);
}

}  // namespace

Window* WindowOpen(uint16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   const char* title) {
  GrBegin();
  void* block = KitAlloc(sizeof(Window));
  if (block == nullptr) {
    GrEnd();
    return nullptr;
  }
  // Built inside a KitAlloc block, so WindowClose runs the destructor by hand and frees the block
  // instead of using delete.
  Window* w = new (block) Window{};
  w->style = style;
  w->font = (style & WinSmallTitle) != 0 ? Font8x8 : Font10x11;
  w->x1 = x1;
  w->y1 = y1;
  w->x2 = x2;
  w->y2 = y2;
  w->clientX = x1;
  w->clientY = y1;
  w->clientWidth = static_cast<int16_t>(x2 - x1 + 1);
  w->clientHeight = static_cast<int16_t>(y2 - y1 + 1);
  // Must come before the first drawing, or the window itself would be saved.
  if ((style & WinSaveUnder) != 0) SaveUnder(*w);

  GrSetFillMask(HalfTone);
  GrSetRule(RuleReplace);
  if ((style & WinShadow) != 0) DrawShadow(*w);
  GrSetColor(0);
  GrBox(x1, y1, x2, y2, BoxSolid);
  GrSetColor(1);
  const auto frame = static_cast<int16_t>(style & WinFrameMask);
  // One outline per frame pixel, innermost first; a frame of 0 draws none.
  for (int16_t i = static_cast<int16_t>(frame - 1); i >= 0; --i) {
    GrBox(static_cast<int16_t>(x1 + i), static_cast<int16_t>(y1 + i), static_cast<int16_t>(x2 - i),
          static_cast<int16_t>(y2 - i), BoxOutline);
  }
  w->clientX = static_cast<int16_t>(w->clientX + frame);
  w->clientY = static_cast<int16_t>(w->clientY + frame);
  w->clientWidth = static_cast<int16_t>(w->clientWidth - 2 * frame);
  w->clientHeight = static_cast<int16_t>(w->clientHeight - 2 * frame);
  if (title != nullptr) DrawTitle(*w, frame, title);
  GrEnd();
  return w;
}

void WindowClose(Window* window) {
  if (window == nullptr) return;
  if ((window->style & WinSaveUnder) != 0 && !window->saveBuf.empty()) {
    GrPutImage(window->x1, window->y1, RuleReplace, window->saveBuf);
    KitFree(window->saveBuf.data());
  }
  window->~Window();
  KitFree(window);
}

// Offsets count from the client corner. Font, colour and rule are not set here, so they are
// whatever was last chosen.
void WindowText(const Window* window, int16_t dx, int16_t dy, std::string_view text) {
  if (window == nullptr) return;
  GrWriteText(static_cast<int16_t>(window->clientX + dx),
              static_cast<int16_t>(window->clientY + dy), text);
}
