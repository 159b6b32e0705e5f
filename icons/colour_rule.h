#pragma once
// Which of the 16 standard colours turn black, and the two whole-picture
// options. A pixel's colour is taken as the nearest standard colour (ink.h),
// so the names mean the colours one sees whatever table a file carries.

#include <array>
#include <cstdint>
#include <string_view>

namespace icons {

constexpr int ColourCount = 16;

struct ColourEntry {
  int16_t selected = 0;  // non-zero: this colour turns black
  std::string_view name;
};

using ColourTable = std::array<ColourEntry, ColourCount>;

// The standard palette's order, with only "Black" selected.
constexpr ColourTable InitialColourTable() {
  return {{{1, "Black"},
           {0, "Dark red"},
           {0, "Dark green"},
           {0, "Brown"},
           {0, "Dark blue"},
           {0, "Dark purple"},
           {0, "Grey blue"},
           {0, "Light grey"},
           {0, "Dark grey"},
           {0, "Red"},
           {0, "Bright green"},
           {0, "Yellow"},
           {0, "Bright blue"},
           {0, "Light purple"},
           {0, "Light blue"},
           {0, "White"}}};
}

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The standard 16-colour palette, in the order ColourTable names it.
constexpr std::array<Rgb, ColourCount> StandardPalette = {{{0x00, 0x00, 0x00},
                                                           {0x80, 0x00, 0x00},
                                                           {0x00, 0x80, 0x00},
                                                           {0x80, 0x80, 0x00},
                                                           {0x00, 0x00, 0x80},
                                                           {0x80, 0x00, 0x80},
                                                           {0x00, 0x80, 0x80},
                                                           {0xC0, 0xC0, 0xC0},
                                                           {0x80, 0x80, 0x80},
                                                           {0xFF, 0x00, 0x00},
                                                           {0x00, 0xFF, 0x00},
                                                           {0xFF, 0xFF, 0x00},
                                                           {0x00, 0x00, 0xFF},
                                                           {0xFF, 0x00, 0xFF},
                                                           {0x00, 0xFF, 0xFF},
                                                           {0xFF, 0xFF, 0xFF}}};

struct ConversionOptions {
  ColourTable colours = InitialColourTable();
  int16_t blackBackground = 0;  // "Background"
  int16_t reverseVideo = 0;     // "Reverse video": inverts every bit, background included
};

// The bit of transparent pixels and margins: set when exactly one of
// "Background" and "Reverse video" is on.
constexpr bool BackgroundBit(const ConversionOptions& options) {
  return (options.blackBackground != 0) != (options.reverseVideo != 0);
}

// The bit of an opaque pixel of standard colour `value` (0..15).
constexpr bool ColourBit(const ConversionOptions& options, int value) {
  return (options.colours[static_cast<std::size_t>(value & 0x0F)].selected != 0) !=
         (options.reverseVideo != 0);
}

}  // namespace icons
