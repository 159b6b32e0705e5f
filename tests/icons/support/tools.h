#pragma once
// Outside tools the icon tests compare against (icoutils, ImageMagick), and
// plain file helpers. A tool that is not installed is std::nullopt, and the
// test that needs it skips.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "icons/picture.h"

namespace icontest {

std::optional<std::string> FindTool(const std::string& name);
// ImageMagick's own convert: /usr/bin/convert when there, else the PATH's.
std::optional<std::string> FindConvert();

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// An RGBA PNG of `image` written by libpng, and any PNG read back by libpng
// as 8-bit RGBA (std::nullopt when libpng refuses it).
void WriteRgbaPng(const std::filesystem::path& path, const icons::RgbaImage& image);
std::optional<icons::RgbaImage> ReadRgbaPng(const std::filesystem::path& path);

// ImageMagick's reading of any picture (its image `frame`, from 0) as 8-bit
// RGBA.
std::optional<icons::RgbaImage> ConvertReading(const std::string& convert,
                                               const std::filesystem::path& path, int frame = 0);

}  // namespace icontest
