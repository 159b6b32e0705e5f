#pragma once
// Windows icon (.ICO) and cursor (.CUR) files with any number of images, each
// a DIB of 1, 4, 8, 24 or 32 bits per pixel (32 with alpha) or a PNG, of any
// size; and the choice of one image of such a file. For the host tools: the
// palmtop's own reader of the one 766-byte form is windows_icon.h.
//
// Every entry of the directory is checked when the file is read: an entry
// whose offset or size reaches outside the file, or whose image does not fit
// in the bytes its entry gives it, refuses the whole file with a message
// naming the entry ("icon entry 2 reaches past the end of the file"). Entries
// count from 1, as icotool -l counts them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "icons/check.h"
#include "icons/picture.h"

namespace icons {

constexpr int16_t FormatDib = 0;
constexpr int16_t FormatPng = 1;

// One image as its own data describes it; the directory's width, height and
// colour bytes are often 0 or wrong and are not consulted.
struct IconEntry {
  int16_t index = 0;    // 1 for the first entry
  int32_t width = 0;    // pixels
  int32_t height = 0;   // pixels (a DIB's header counts its mask too: halved here)
  int16_t depth = 0;    // bits per pixel: a DIB's bit count; a PNG's bit depth x channels
  int16_t palette = 0;  // colours in a DIB's colour table (1 to 8 bits per pixel); else 0
  int16_t format = FormatDib;
  uint16_t hotspotX = 0;  // cursors only
  uint16_t hotspotY = 0;
  uint32_t offset = 0;  // of the image's bytes in the file
  uint32_t size = 0;    // of the image's bytes
};

struct IconFile {
  int16_t kind = KindUnknown;  // KindIcon or KindCursor
  std::vector<IconEntry> entries;
};

// The directory of an icon or cursor file, every entry checked. Refusals:
// MessageNotAnIcon (not an icon or cursor at all), "icon file holds no
// images", "icon file ends inside its directory", and for entry N: "icon
// entry N reaches past the end of the file", "... is too short for its
// image", "... has an unreadable bitmap header", "... has an unreadable PNG
// header", "... has an unreadable colour table", "... has no pixels", "...
// has B bits per pixel", "... uses compression C, which is not read" (RLE),
// "... is larger than the 16384 x 16384 pixels read". A refusal leaves
// `file` as it was.
Verdict ReadIconFile(std::span<const uint8_t> bytes, IconFile& file);

// The pixels of one entry of a file ReadIconFile accepted. A DIB's mask bit
// makes its pixel transparent; a 32-bit DIB's alpha is used instead when any
// of its pixels has non-zero alpha, and a 32-bit DIB may lack the mask. A PNG image is read by
// ReadPng, whose refusal comes as "icon entry N: " and its message.
Verdict ReadIconImage(std::span<const uint8_t> bytes, const IconEntry& entry, RgbaImage& image);

// Which image to take. With neither given: a 32 x 32 image, among several the
// 16-colour one (depth 4), else the deepest; without any 32 x 32, the image
// nearest in size (the larger on a tie), to be scaled.
struct ImageChoice {
  int16_t index = 0;  // 1..count: exactly this entry
  int32_t size = 0;   // > 0: an image of size x size, by the depth rule above
};
constexpr int32_t DefaultIconSide = 32;

// The position in file.entries of the chosen image. Refusals: "icon file has
// no image N (it holds M)", "icon file has no N x N image".
Verdict ChooseIconImage(const IconFile& file, const ImageChoice& choice, std::size_t& chosen);

inline constexpr std::string_view MessageNotAnIcon = "not a Windows icon or cursor file";
inline constexpr std::string_view MessageNotAnIconOrPicture =
    "not a Windows icon, cursor, PNG or BMP file";

// The one picture a host tool converts from any file it is given: the chosen
// image of an icon or cursor file, or the whole of a PNG or BMP picture (the
// choice is then not consulted). Anything else, PBM included, is refused with
// MessageNotAnIconOrPicture.
Verdict ReadIconOrPicture(std::span<const uint8_t> bytes, const ImageChoice& choice,
                          RgbaImage& image);

}  // namespace icons
