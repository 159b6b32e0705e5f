#pragma once
// The software graphics service: what each function of INT 5Fh does to the
// screen. Every operation clips to the screen and never reads past the block
// it is handed.
//
// Rules, for a source pixel s and the current colour c: 0 replace (s pixels
// take c), 1 AND, 2 OR, 3 XOR (s inverted when c is 1), 5 clear, 8 cell (text
// replaces its whole cell, glyph in c, the rest in the other colour; other
// drawing under 8 acts as 0). Put-image carries its own colour: under rule 0
// every pixel of the image is copied; under the others its set bits are s with
// c = 1. Every operation sets each pixel once.

#include <cstdint>
#include <span>

#include "palmtop/screen.h"

namespace palmtop {

void GfxSetMode(Screen& screen, uint8_t mode);
// Fewer than 8 bytes leave the rest of the pattern 0.
void GfxSetFillPattern(Screen& screen, std::span<const uint8_t> pattern);
// From the current position to (x2, y2): fill 0 outline, 1 solid, 2 pattern.
void GfxBox(Screen& screen, int16_t x2, int16_t y2, uint8_t fill);
// From the current position to (x2, y2) in the current line type; the position
// moves to (x2, y2).
void GfxLine(Screen& screen, int16_t x2, int16_t y2);
void GfxPlot(Screen& screen, int16_t x, int16_t y);
void GfxMoveTo(Screen& screen, int16_t x, int16_t y);
void GfxSetColour(Screen& screen, uint8_t colour);
void GfxSetRule(Screen& screen, uint8_t rule);
void GfxSetLineType(Screen& screen, uint16_t lineType);
// Copies (x1, y1)-(x2, y2) into `buffer` as an image: words 1, 1, width,
// height, then the rows. Pixels off the screen read as background; nothing is
// written past the buffer.
void GfxGetImage(const Screen& screen, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 std::span<uint8_t> buffer);
// Draws an image (header words: ignored, ignored, width, height) with its top
// left at (x, y). Draws only the rows and columns that the block holds.
void GfxPutImage(Screen& screen, uint8_t rule, int16_t x, int16_t y,
                 std::span<const uint8_t> image);
// Writes text in the current font, cell top left at (x, y); stops at a 0 byte
// or the end of the block.
void GfxWriteText(Screen& screen, int16_t x, int16_t y, std::span<const uint8_t> text);

// Function 10h: the font's far address as DX:AX (segment high), 0 for a font
// the service does not have. Font 0A0Bh answers AX = 0008h.
uint32_t GfxFontAddress(uint16_t fontId);
// Function 11h: makes the font at that address current; an unknown address
// changes nothing.
void GfxSelectFont(Screen& screen, uint16_t segment, uint16_t offset);

// The screen as the user sees it: the framebuffer with the text cursor laid
// over it (an inverted bar 2 pixels wide, 11 high, from x + 2).
Framebuffer ComposeScreen(const Screen& screen);

}  // namespace palmtop
