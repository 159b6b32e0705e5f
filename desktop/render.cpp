/*
 * Turns a two-colour palmtop icon into pictures and writes them out. The raster makers paint a
 * Canvas with one Paint per icon pixel, then hand it with a Placement to Resample, which gives
 * RGBA bytes that are no longer premultiplied; WritePng takes such a Picture to a file. The app
 * icon, as raster or SVG, first runs Outside, so that AppKind can tell enclosed white from white
 * open to the edge. Nothing is shared between calls, and only WritePng touches the disk.
 */
#include "desktop/render.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace desktop {

namespace {

using icons::PalmtopHeight;
using icons::PalmtopWidth;

// A colour with its opacity, premultiplied, for averaging.
struct Paint {
  // Zero in every field is full transparency, which AppIcon relies on for Kind::None.
  double red = 0, green = 0, blue = 0, alpha = 0;
};

using Canvas = std::array<Paint, static_cast<std::size_t>(PalmtopWidth* PalmtopHeight)>;

// Where icon pixel (x, y), inside the icon, is kept in a Canvas.
std::size_t Cell(int x, int y) {
  return static_cast<std::size_t>(y * PalmtopWidth + x);
}

Paint Opaque(icons::Rgb c) {
  return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0};
}

// Where the icon lies in the picture: picture x = left + icon x * scaleX.
struct Placement {
  int width, height;
  // left and top are in picture pixels and may be fractions; the scales are picture pixels per
  // icon pixel.
  double left, top, scaleX, scaleY;
};

uint8_t Byte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Each picture pixel: the icon's paint over the area it covers, averaged;
// what lies outside the icon is transparent.
Picture Resample(const Canvas& canvas, const Placement& at) {
  Picture out{at.width, at.height,
              std::vector<uint8_t>(static_cast<std::size_t>(at.width * at.height) * 4)};
  for (int oy = 0; oy < at.height; ++oy) {
    // The pixel's span in icon units. AppIcon at 64 has scale 64/44 and top 8.73, so row 8 spans
    // -0.5 to 0.1875.
    const double y0 = (oy - at.top) / at.scaleY, y1 = (oy + 1 - at.top) / at.scaleY;
    for (int ox = 0; ox < at.width; ++ox) {
      const double x0 = (ox - at.left) / at.scaleX, x1 = (ox + 1 - at.left) / at.scaleX;
      Paint sum;
      for (int y = std::max(0, static_cast<int>(std::floor(y0)));
           y < std::min(PalmtopHeight, static_cast<int>(std::ceil(y1))); ++y) {
        const double wy = std::min(y1, y + 1.0) - std::max(y0, static_cast<double>(y));
        for (int x = std::max(0, static_cast<int>(std::floor(x0)));
             x < std::min(PalmtopWidth, static_cast<int>(std::ceil(x1))); ++x) {
          const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x)));
          const Paint& p = canvas[Cell(x, y)];
          sum.red += w * p.red;
          sum.green += w * p.green;
          sum.blue += w * p.blue;
          sum.alpha += w * p.alpha;
        }
      }
      // The whole area counts, also the part off the icon, which fades the border: row 8 of that
      // example has 0.1875 of 0.6875 covered, so opaque paint there gives alpha 0.27, byte 70.
      const double area = (x1 - x0) * (y1 - y0);
      const double alpha = sum.alpha / area;
      uint8_t* px = &out.rgba[static_cast<std::size_t>(oy * at.width + ox) * 4];
      // Dividing by the summed alpha undoes the premultiplying, so a transparent neighbour thins
      // the paint without darkening it. Unpainted pixels skip the division by zero and keep the
      // vector's zero bytes.
      if (sum.alpha > 0) {
        px[0] = Byte(sum.red / sum.alpha);
        px[1] = Byte(sum.green / sum.alpha);
        px[2] = Byte(sum.blue / sum.alpha);
      }
      px[3] = Byte(alpha);
    }
  }
  return out;
}

// The white pixels that a path of white pixels joins to the icon's edge.
std::array<bool, Canvas().size()> Outside(const icons::PalmtopImage& image) {
  std::array<bool, Canvas().size()> outside{};
  std::vector<std::pair<int, int>> todo;
  auto visit = [&](int x, int y) {
    if (x < 0 || x >= PalmtopWidth || y < 0 || y >= PalmtopHeight) return;
    const std::size_t at = Cell(x, y);
    if (outside[at] || icons::PalmtopPixel(image, x, y)) return;
    outside[at] = true;
    todo.emplace_back(x, y);
  };
  for (int x = 0; x < PalmtopWidth; ++x) {
    visit(x, 0);
    visit(x, PalmtopHeight - 1);
  }
  for (int y = 0; y < PalmtopHeight; ++y) {
    visit(0, y);
    visit(PalmtopWidth - 1, y);
  }
  // Steps go to the four side neighbours only: white that touches outside white just at a corner
  // stays enclosed, so a diagonal ink line holds.
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    visit(x - 1, y);
    visit(x + 1, y);
    visit(x, y - 1);
    visit(x, y + 1);
  }
  return outside;
}

// The app icon's paint of each pixel: ink, glass, or nothing.
enum class Kind : uint8_t { None, Ink, Glass };

Kind AppKind(const icons::PalmtopImage& image, const std::array<bool, Canvas().size()>& outside,
             int x, int y) {
  if (icons::PalmtopPixel(image, x, y)) return Kind::Ink;
  return outside[Cell(x, y)] ? Kind::None : Kind::Glass;
}

void Hex(std::string& out, icons::Rgb c) {
  std::array<char, 8> text{};
  // Seven characters and the closing zero fill the array exactly: LcdInk becomes #303810.
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", c.red, c.green, c.blue);
  out += text.data();
}

}  // namespace

Picture Thumbnail(const icons::PalmtopImage& image, int size) {
  Canvas canvas;
  for (int y = 0; y < PalmtopHeight; ++y)
    for (int x = 0; x < PalmtopWidth; ++x)
      canvas[Cell(x, y)] = Opaque(icons::PalmtopPixel(image, x, y) ? icons::Rgb{0, 0, 0}
                                                                   : icons::Rgb{0xFF, 0xFF, 0xFF});
  // Rounding the height makes the two scales differ slightly: 128 wide gives 93 high, 2.909 across
  // and 2.906 down, and the icon still fills the picture without a transparent edge.
  const int height = std::max(
      1, static_cast<int>(std::lround(static_cast<double>(size) * PalmtopHeight / PalmtopWidth)));
  return Resample(canvas, {size, height, 0, 0, static_cast<double>(size) / PalmtopWidth,
                           static_cast<double>(height) / PalmtopHeight});
}

Picture AppIcon(const icons::PalmtopImage& image, int size) {
  const auto outside = Outside(image);
  Canvas canvas;
  for (int y = 0; y < PalmtopHeight; ++y)
    for (int x = 0; x < PalmtopWidth; ++x) {
      const Kind kind = AppKind(image, outside, x, y);
      canvas[Cell(x, y)] = kind == Kind::Ink     ? Opaque(LcdInk)
                           : kind == Kind::Glass ? Opaque(LcdGlass)
                                                 : Paint{};
    }
  // One scale for both directions keeps the shape; the spare height is halved, 6 rows above and
  // below at size 44, as the SVG's viewBox has it.
  const double scale = static_cast<double>(size) / PalmtopWidth;
  return Resample(canvas, {size, size, 0, (size - PalmtopHeight * scale) / 2, scale, scale});
}

std::string AppIconSvg(const icons::PalmtopImage& image) {
  const auto outside = Outside(image);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"44\" height=\"44\" "
      "viewBox=\"0 -6 44 44\" shape-rendering=\"crispEdges\">\n";
  for (const Kind kind : {Kind::Glass, Kind::Ink}) {
    svg += "<g fill=\"";
    Hex(svg, kind == Kind::Ink ? LcdInk : LcdGlass);
    svg += "\">\n";
    for (int y = 0; y < PalmtopHeight; ++y) {
      for (int x = 0; x < PalmtopWidth;) {
        if (AppKind(image, outside, x, y) != kind) {
          ++x;
          continue;
        }
        // The run holds at least pixel x, so x moves on: ink at columns 3 to 5 gives x 3, end 6
        // and width 3.
        int end = x;
        while (end < PalmtopWidth && AppKind(image, outside, end, y) == kind) ++end;
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\"/>\n";
        x = end;
      }
    }
    svg += "</g>\n";
  }
  return svg + "</svg>\n";
}

std::string WritePng(const std::filesystem::path& file, const Picture& picture) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!out) return "cannot open it for writing";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(&picture.rgba[y * static_cast<std::size_t>(picture.width) * 4]);
  // libpng reports its errors by a long jump back here; nothing above owns
  // anything the jump would leak.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "libpng could not write it";
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  const bool flushed = std::fflush(out.get()) == 0 && std::ferror(out.get()) == 0;
  // Closing can fail too, as on a full disk, so its result is checked. It runs first, even after a
  // failed flush, and release keeps the deleter from closing twice.
  if (std::fclose(out.release()) != 0 || !flushed) return "the disk refused it";
  return "";
}

}  // namespace desktop
