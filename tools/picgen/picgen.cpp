// Draws the demo drive's pictures: shapes, gradients and lettering in the
// palmtop's fonts, so that each picture has parts worth cutting into icons.
//
//   picgen OUT_DIR

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "palmtop/fonts.h"

namespace {

// The defaults make an empty initialiser opaque white, which Sunset and Tiles use as their fill.
struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A picture in memory, stored row by row from the top left. Drawing replaces pixels, alpha
// included, and never blends, so later shapes cover earlier ones and the order of calls in each
// picture matters.
struct Canvas {
  int width;
  int height;
  std::vector<Rgba> pixels;
  Canvas(int w, int h, Rgba fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  // Does no bounds check; callers must keep x and y inside the canvas, as Set and Fill do.
  Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // Drops points outside the canvas, so lettering may run over an edge and is simply clipped.
  void Set(int x, int y, Rgba c) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = c;
  }
  // Every pixel for which `inside` holds gets `paint`'s colour.
  void Fill(const std::function<bool(int, int)>& inside,
            const std::function<Rgba(int, int)>& paint) {
    // Tests the whole canvas whatever the shape's size, so shapes need no clipping of their own.
    // paint is called only where inside holds.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (inside(x, y)) at(x, y) = paint(x, y);
  }
  // Compares squared distances, so no root is needed. The rim is included: radius 1 gives the
  // centre and its four neighbours.
  void Disc(int cx, int cy, int r, Rgba c) {
    Fill([=](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
         [=](int, int) { return c; });
  }
  // Both corners are included: Box(0, 0, 639, 9, c) fills 640 x 10 pixels.
  void Box(int x1, int y1, int x2, int y2, Rgba c) {
    Fill([=](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; },
         [=](int, int) { return c; });
  }
  // Text in a palmtop font, each font pixel `scale` pixels wide and high.
  void Text(int x, int y, uint16_t fontId, int scale, std::string_view text, Rgba c) {
    // An unknown font id draws nothing.
    const palmtop::Font* font = palmtop::FindFont(fontId);
    if (font == nullptr) return;
    // Bytes per glyph row, rounded up to whole bytes. The leftmost pixel is the highest bit: in a
    // font 10 pixels wide, stride is 2 and column 9 is bit 6 of the row's second byte.
    const int stride = (font->width + 7) / 8;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The cast keeps characters above 127 from becoming negative glyph codes.
      const auto glyph = palmtop::Glyph(*font, static_cast<uint8_t>(text[i]));
      for (int row = 0; row < font->height; ++row)
        for (int col = 0; col < font->width; ++col)
          if ((glyph[static_cast<std::size_t>(row * stride + col / 8)] >> (7 - col % 8)) & 1)
            for (int dy = 0; dy < scale; ++dy)
              for (int dx = 0; dx < scale; ++dx)
                Set(x + (static_cast<int>(i) * font->width + col) * scale + dx,
                    y + row * scale + dy, c);
    }
  }
};

// Clamps before converting, since a double outside the range of uint8_t has no defined conversion.
// Fractions are cut off: 100.5 gives 100.
uint8_t Level(double v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

Rgba Grey(double v) {
  const uint8_t g = Level(v);
  return {g, g, g, 255};
}

// Writes 8 bits per channel in the given PNG colour type. The palette is needed only for
// PNG_COLOR_TYPE_PALETTE; grey output takes the red channel alone, so it suits canvases painted in
// greys.
bool WritePng(const std::filesystem::path& path, const Canvas& canvas, int colourType,
              const std::vector<Rgba>& palette = {}) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, which is why the calls
  // below have no checks of their own. This path frees the structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width),
               static_cast<png_uint_32>(canvas.height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette chunk holds no alpha. It has to be set before png_write_info, which writes it out
  // ahead of the pixels.
  std::vector<png_color> colours;
  for (const Rgba& c : palette) colours.push_back({c.r, c.g, c.b});
  if (colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  const int channels = colourType == PNG_COLOR_TYPE_GRAY      ? 1
                       : colourType == PNG_COLOR_TYPE_PALETTE ? 1
                       : colourType == PNG_COLOR_TYPE_RGBA    ? 4
                                                              : 3;
  // One row buffer serves the whole picture; each pass overwrites it completely.
  std::vector<uint8_t> row(static_cast<std::size_t>(canvas.width * channels));
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const Rgba c = canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)];
      uint8_t* p = &row[static_cast<std::size_t>(x * channels)];
      if (colourType == PNG_COLOR_TYPE_GRAY) {
        p[0] = c.r;
      } else if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Finds the index by exact colour, ignoring alpha. A colour missing from the palette
        // becomes entry 0, so a palette picture should be painted only with its own entries.
        const auto found = std::find_if(palette.begin(), palette.end(), [&](const Rgba& q) {
          return q.r == c.r && q.g == c.g && q.b == c.b;
        });
        p[0] = static_cast<uint8_t>(found == palette.end() ? 0 : found - palette.begin());
      } else {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        if (channels == 4) p[3] = c.a;
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so its result counts towards success.
  return std::fclose(file) == 0;
}

// Low byte first, whatever the machine's own byte order: 0x1234 goes out as 34 12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 54 is written as 36 00 00 00 in hex.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// 24 bits, bottom row first, rows padded to four bytes.
bool WriteBmp(const std::filesystem::path& path, const Canvas& canvas) {
  // Rounds the row length up to a multiple of four: 10 pixels take 30 bytes and are padded to 32.
  // The 256 pixels of Tiles take 768 and need no padding.
  const auto rowBytes = static_cast<uint32_t>((canvas.width * 3 + 3) / 4 * 4);
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(canvas.height);
  std::string out = "BM";
  // Total file size. The fields up to the pixel data add up to 54 bytes, so adding or removing one
  // means changing this and the offset below. For Tiles it is 54 + 768 * 160 = 122934.
  Put32(out, 54 + pixelBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(canvas.width));
  // A positive height tells readers that the bottom row comes first, which matches the loop below.
  Put32(out, static_cast<uint32_t>(canvas.height));
  Put16(out, 1);
  Put16(out, 24);
  for (const uint32_t v : {0u, pixelBytes, 2835u, 2835u, 0u, 0u}) Put32(out, v);
  for (int y = canvas.height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < canvas.width; ++x) {
      const Rgba c = canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)];
      // BMP stores blue, green, red.
      row += static_cast<char>(c.b);
      row += static_cast<char>(c.g);
      row += static_cast<char>(c.r);
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  std::ofstream file(path, std::ios::binary);
  file << out;
  // Flushing before the test brings out write errors still hidden in the buffer; a failed open
  // also ends up false here.
  return static_cast<bool>(file.flush());
}

// Binary PBM: ink is a set bit.
bool WritePbm(const std::filesystem::path& path, const Canvas& canvas) {
  std::string out =
      "P4\n" + std::to_string(canvas.width) + " " + std::to_string(canvas.height) + "\n";
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; x += 8) {
      // Each byte holds eight pixels, the leftmost in the highest bit. Rows start on a fresh byte,
      // so a width of 10 takes two bytes per row and leaves the last six bits 0. Only red is
      // looked at, and values below 128 count as ink.
      uint8_t byte = 0;
      for (int b = 0; b < 8 && x + b < canvas.width; ++b)
        if (canvas.pixels[static_cast<std::size_t>(y * canvas.width + x + b)].r < 128)
          byte = static_cast<uint8_t>(byte | (0x80 >> b));
      out += static_cast<char>(byte);
    }
  std::ofstream file(path, std::ios::binary);
  file << out;
  return static_cast<bool>(file.flush());
}

// Grey, larger than the screen both ways: a sunset over hills with a title.
Canvas Sunset() {
  // Painted back to front: sky, sun, far hills, near hills, then lettering. The sky darkens from
  // 250 at the top to 100 in the bottom row.
  Canvas c(720, 300, {});
  c.Fill([](int, int) { return true; }, [](int, int y) { return Grey(250 - y * 0.5); });
  c.Disc(360, 170, 70, Grey(245));
  // The hilltop line swings between y 165 and 215, hiding the lower part of the sun. The paint
  // alternates greys 60 and 90 in squares of 4 pixels.
  c.Fill([](int x, int y) { return y > 190 + 25 * std::sin(x / 60.0); },
         [](int x, int y) { return Grey(60 + ((x / 4 + y / 4) % 2) * 30); });
  c.Fill([](int x, int y) { return y > 240 + 15 * std::sin(x / 35.0 + 1); },
         [](int, int) { return Grey(20); });
  c.Text(40, 30, 0x100C, 3, "SUNSET", Grey(0));
  c.Text(500, 40, 0x0A0B, 2, "200LX", Grey(90));
  return c;
}

// A palette of eight colours: the palmtop itself, front on.
Canvas Palmtop(std::vector<Rgba>& palette) {
  // Hands the colours back to the caller, because WritePng needs the same list to turn pixels into
  // indices. Everything below is painted with these entries, so each pixel has an exact match.
  palette = {{255, 255, 255, 255}, {0, 0, 0, 255},     {170, 170, 170, 255}, {80, 80, 80, 255},
             {200, 220, 180, 255}, {40, 60, 140, 255}, {190, 30, 30, 255},   {230, 200, 60, 255}};
  Canvas c(320, 180, palette[0]);
  c.Box(10, 10, 309, 169, palette[3]);
  c.Box(30, 20, 289, 90, palette[1]);
  c.Box(34, 24, 285, 86, palette[4]);
  c.Text(44, 32, 0x0808, 1, "C:\\> MOSAK", palette[1]);
  c.Text(44, 48, 0x0A0B, 1, "HP 200LX", palette[5]);
  for (int row = 0; row < 4; ++row)
    for (int key = 0; key < 12; ++key) {
      // Keys are 19 x 13 pixels in steps of 23 and 16. The last one ends at x 295, y 160, inside
      // the body drawn first.
      const int x = 24 + key * 23, y = 100 + row * 16;
      c.Box(x, y, x + 18, y + 12, row == 0 && key < 10 ? palette[7] : palette[2]);
    }
  // Comes after the keys because it covers part of the last one.
  c.Disc(290, 150, 8, palette[6]);
  return c;
}

// Colour with a see-through background: a badge with a star.
Canvas Badge() {
  // Starts fully transparent, so whatever stays unpainted is see-through in the PNG.
  Canvas c(160, 120, {0, 0, 0, 0});
  c.Disc(80, 60, 54, {30, 90, 200, 255});
  c.Disc(80, 60, 46, {250, 250, 250, 255});
  c.Fill(
      [](int x, int y) {
        const double dx = x - 80, dy = y - 62;
        // The radius limit swings between 6 and 38 five times around the centre, giving five
        // points. y grows downwards, so the added quarter turn makes one point face straight up,
        // with its tip near y 24.
        const double angle = std::atan2(dy, dx), r = std::hypot(dx, dy);
        return r < 22 + 16 * std::cos(5 * angle + 1.5708);
      },
      [](int, int y) {
        return Rgba{220, static_cast<uint8_t>(120 + y / 2), 20, 255};
      });
  // A half-transparent shadow under it.
  c.Fill([](int x, int y) { return y > 112 && std::abs(x - 80) < 40; },
         [](int, int) {
           return Rgba{0, 0, 0, 96};
         });
  return c;
}

// Colour BMP: tiles of colour and a checkerboard, lettered.
Canvas Tiles() {
  Canvas c(256, 160, {});
  c.Fill([](int, int) { return true; },
         [](int x, int y) {
           // The canvas size keeps the casts from wrapping: x reaches 255, 255 - y stays at 96 or
           // above, and (x + y) / 2 reaches 207.
           return Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(255 - y),
                       static_cast<uint8_t>((x + y) / 2), 255};
         });
  // Covers the lower right of the gradient with squares of 8 pixels.
  c.Fill([](int x, int y) { return x > 160 && y > 80; },
         [](int x, int y) { return ((x / 8 + y / 8) % 2) != 0 ? Grey(0) : Grey(255); });
  c.Text(12, 12, 0x100C, 2, "TILES", Grey(0));
  c.Disc(60, 110, 30, {20, 20, 20, 255});
  return c;
}

// One bit, 640 x 200, drawn like a palmtop screen with a row of icons.
Canvas Screen() {
  // Uses only greys 0 and 255, so the threshold in WritePbm splits ink from paper without loss.
  Canvas c(640, 200, Grey(255));
  c.Box(0, 0, 639, 9, Grey(0));
  c.Text(8, 1, 0x0808, 1, "Filer", Grey(255));
  c.Text(560, 1, 0x0808, 1, "10:00am", Grey(255));
  for (int i = 0; i < 6; ++i) {
    const int x = 20 + i * 100, y = 40;
    // A black box with a smaller white one inside leaves a frame 3 pixels thick around a 44 x 32
    // icon. Disc radii grow from 4 to 14, and the largest touches the frame.
    c.Box(x, y, x + 43, y + 31, Grey(0));
    c.Box(x + 3, y + 3, x + 40, y + 28, Grey(255));
    c.Disc(x + 22, y + 16, 4 + 2 * i, Grey(0));
  }
  c.Text(20, 100, 0x100C, 2, "HP 200LX", Grey(0));
  c.Box(0, 190, 639, 199, Grey(0));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picgen OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::vector<Rgba> palette;
  // Built in its own statement because it fills palette, and the order in which call arguments are
  // evaluated is not fixed.
  const Canvas palmtop = Palmtop(palette);
  // The chain stops at the first failure, so later pictures are then neither drawn nor written.
  const bool ok = WritePng(out / "SUNSET.PNG", Sunset(), PNG_COLOR_TYPE_GRAY) &&
                  WritePng(out / "PALMTOP.PNG", palmtop, PNG_COLOR_TYPE_PALETTE, palette) &&
                  WritePng(out / "BADGE.PNG", Badge(), PNG_COLOR_TYPE_RGBA) &&
                  WriteBmp(out / "TILES.BMP", Tiles()) && WritePbm(out / "SCREEN.PBM", Screen());
  if (!ok) {
    std::fprintf(stderr, "picgen: cannot write the pictures into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
