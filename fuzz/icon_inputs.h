#pragma once
// Every reader of the icon layer run on one input, with the promises each
// makes checked: an answer with a message exactly when refused, pictures
// whose pixels fill their size within the limits, entries inside the file,
// and placed icons that are valid palmtop icons. Shared by the icon-file fuzz
// target and the unit test that replays its finds (tests/icons/regressions).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "icons/icon_file.h"
#include "icons/ink.h"
#include "icons/picture.h"
#include "icons/windows_icon.h"

namespace fuzzcheck {

// The first promise broken, or empty when all are kept.
inline std::string_view ExerciseIconReaders(std::span<const uint8_t> input) {
  // A copy of exactly the input's size, so that any read past its end is a
  // read past an allocation the sanitizers watch.
  const std::vector<uint8_t> bytes(input.begin(), input.end());
  const uint8_t last = bytes.empty() ? 0 : bytes.back();
  const uint8_t second = bytes.size() < 2 ? 0 : bytes[bytes.size() - 2];

  const auto picture = [](const icons::Verdict& verdict, const icons::RgbaImage& image) {
    if (verdict.ok() == verdict.message.empty()) return verdict.ok() ? image.width > 0 : true;
    return false;
  };
  const auto sized = [](const icons::RgbaImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= icons::PictureSideLimit &&
           image.height <= icons::PictureSideLimit &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  };

  // The palmtop's reader of the one 766-byte form, under every option.
  icons::ConversionOptions options;
  for (int k = 0; k < icons::ColourCount; ++k)
    options.colours[static_cast<std::size_t>(k)].selected =
        static_cast<int16_t>(((second << 8 | last) >> k) & 1);
  for (int round = 0; round < 4; ++round) {
    options.blackBackground = static_cast<int16_t>(round & 1);
    options.reverseVideo = static_cast<int16_t>(round >> 1);
    icons::PalmtopImage image = icons::BlankPalmtopImage();
    const icons::Check check = icons::ConvertWindowsIcon(bytes, options, image);
    if (check.ok() != check.message.empty()) return "a check's message disagrees with its result";
    if (!check.ok()) break;
    if (icons::WritePalmtopIcon(image) != image) return "a converted icon has bits past column 43";
  }

  // Icon and cursor files: every entry inside the file, every image read.
  icons::IconFile file;
  const icons::Verdict listed = icons::ReadIconFile(bytes, file);
  if (listed.ok() != listed.message.empty()) return "a listing's message disagrees";
  if (listed.ok()) {
    if (file.entries.empty()) return "an accepted icon file lists no images";
    for (const icons::IconEntry& entry : file.entries) {
      if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset)
        return "an accepted entry reaches outside the file";
      icons::RgbaImage image;
      const icons::Verdict read = icons::ReadIconImage(bytes, entry, image);
      if (!picture(read, image)) return "an image's message disagrees with its result";
      if (!read.ok()) continue;
      if (!sized(image)) return "an image's pixels do not fill its size";
      if (entry.format == icons::FormatDib &&
          (image.width != entry.width || image.height != entry.height))
        return "a DIB image is not the size its listing gives";
    }
  }

  // Pictures, and the one picture a host tool takes, placed under a rule
  // and a choice taken from the input.
  icons::RgbaImage image;
  const icons::Verdict read = icons::ReadPicture(bytes, image);
  if (!picture(read, image) || (read.ok() && !sized(image))) return "a picture's reading is wrong";
  icons::ImageChoice choice;
  if (last % 3 == 1) choice.index = static_cast<int16_t>(second % 4);
  if (last % 3 == 2) choice.size = second;
  icons::RgbaImage taken;
  const icons::Verdict took = icons::ReadIconOrPicture(bytes, choice, taken);
  if (!picture(took, taken) || (took.ok() && !sized(taken)))
    return "the host tools' reading is wrong";
  if (took.ok()) {
    const icons::InkRule rule{static_cast<int16_t>(second % 4), last};  // InkColours .. InkLook
    icons::PalmtopImage icon{};
    icons::PlaceImage(taken, rule, options, icon);
    if (!icons::CheckPalmtopIcon(icon).ok() || icons::WritePalmtopIcon(icon) != icon)
      return "a placed picture is not a valid palmtop icon";
  }
  return {};
}

}  // namespace fuzzcheck
