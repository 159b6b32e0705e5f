/*
 * Turns the bytes of an icon or cursor file into one decoded picture, in three steps that
 * ReadIconOrPicture runs in order. ReadIconFile checks the directory and each entry's image
 * header, and records where the image lies and what its own data says of it. ChooseIconImage works
 * on those records alone and yields a position in file.entries. ReadIconImage then goes back to
 * the same bytes with that entry and decodes its pixels. PNG and BMP pictures skip all three
 * steps.
 */
#include "icons/icon_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "icons/dib.h"
#include "icons/icon_records.h"
#include "icons/png_header.h"

namespace icons {

namespace {

constexpr std::array<uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int16_t PreferredDepth = 4;

// `rest` continues the sentence, as the dib functions word their `why`: 2 and "is too short for
// its image" give "icon entry 2 is too short for its image".
std::string EntryText(std::size_t index, std::string_view rest) {
  return "icon entry " + std::to_string(index) + " " + std::string(rest);
}

bool IsPng(std::span<const uint8_t> data) {
  // The length is compared first, so std::equal never reads past the end of shorter data.
  return data.size() >= PngSignature.size() &&
         std::equal(PngSignature.begin(), PngSignature.end(), data.begin());
}

// Takes the size and depth only; the pixels wait for ReadPng in ReadIconImage, which may still
// refuse an entry accepted here.
bool ReadPngEntry(std::span<const uint8_t> data, IconEntry& entry, std::string& why) {
  PngHeader header;
  if (!ReadPngHeader(data, header, why)) return false;
  entry.width = header.width;
  entry.height = header.height;
  entry.depth = header.depth;
  entry.format = FormatPng;
  return true;
}

uint64_t RowsBytes(const dib::Layout& layout) {
  return dib::RowBytes(layout) * static_cast<uint64_t>(layout.height);
}

// True when the rows and the mask below them fit in `size` bytes. A 32-bit
// image may have no mask at all: its alpha holds the transparency.
bool MaskFits(const dib::Layout& layout, uint64_t size) {
  // For 32 x 32 pixels of 4 bits with a 40-byte header and 16 colours: tableEnd 40 + 64 = 104,
  // rows 16 x 32 = 512, mask 4 x 32 = 128, so 744 bytes are needed.
  const uint64_t mask = dib::MaskRowBytes(layout) * static_cast<uint64_t>(layout.height);
  return layout.tableEnd + RowsBytes(layout) + mask <= size;
}

// The size and depth of a DIB image, its rows and mask within its bytes.
bool ReadDibHeader(std::span<const uint8_t> data, IconEntry& entry, std::string& why) {
  dib::Layout layout;
  if (!dib::ReadLayout(data, true, layout, why)) return false;
  // At 32 bits, bytes that end partway through the mask pass too; ReadIconImage then treats the
  // mask as absent. ReadIconImage repeats this test, so the two must change together.
  if (!MaskFits(layout, data.size()) &&
      !(layout.bits == 32 && layout.tableEnd + RowsBytes(layout) <= data.size())) {
    why = "is too short for its image";
    return false;
  }
  entry.width = layout.width;
  entry.height = layout.height;
  entry.depth = layout.bits;
  entry.palette = layout.palette;
  entry.format = FormatDib;
  return true;
}

// Among the entries at `positions`, the 16-colour one, else the deepest;
// the first on a tie.
std::size_t ByDepth(const IconFile& file, const std::vector<std::size_t>& positions) {
  // `positions` must not be empty: front() has no meaning then. Each caller makes sure of it.
  std::size_t best = positions.front();
  for (const std::size_t p : positions) {
    const IconEntry& entry = file.entries[p];
    // Depth 4 wins at once, even over a deeper entry already seen: depths 8, 4, 32 give the
    // second, while 8, 32, 32 give the first of the 32s.
    if (entry.depth == PreferredDepth) return p;
    if (entry.depth > file.entries[best].depth) best = p;
  }
  return best;
}

std::vector<std::size_t> OfSize(const IconFile& file, int32_t side) {
  std::vector<std::size_t> positions;
  for (std::size_t p = 0; p < file.entries.size(); ++p)
    if (file.entries[p].width == side && file.entries[p].height == side) positions.push_back(p);
  return positions;
}

}  // namespace

Verdict ReadIconFile(std::span<const uint8_t> bytes, IconFile& file) {
  const int16_t kind = FileKind(bytes);
  if (kind != KindIcon && kind != KindCursor) return Refusal(std::string(MessageNotAnIcon));
  const auto head = LoadRecord<IconDirRecord>(bytes, 0);
  if (head.count == 0) return Refusal("icon file holds no images");
  const uint64_t directoryEnd =
      sizeof(IconDirRecord) + uint64_t{head.count} * sizeof(IconDirEntryRecord);
  // LoadRecord leaves the range to its caller, so this test is what keeps the loop's loads within
  // `bytes`. Two entries need 6 + 2 x 16 = 38 bytes.
  if (directoryEnd > bytes.size()) return Refusal("icon file ends inside its directory");

  IconFile read;
  read.kind = kind;
  read.entries.reserve(head.count);
  for (std::size_t k = 0; k < head.count; ++k) {
    const auto record = LoadRecord<IconDirEntryRecord>(
        bytes, sizeof(IconDirRecord) + k * sizeof(IconDirEntryRecord));
    IconEntry entry;
    entry.index = static_cast<int16_t>(k + 1);
    entry.offset = record.imageOffset;
    entry.size = record.bytesInRes;
    if (kind == KindCursor) {
      entry.hotspotX = record.planes;
      entry.hotspotY = record.bitCount;
    }
    // Written as a subtraction because offset + size could wrap in 32 bits: 0xFFFFFFF0 + 0x20
    // gives 0x10, which would seem to fit. Testing the offset first keeps the subtraction from
    // wrapping in turn.
    if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset)
      return Refusal(EntryText(k + 1, "reaches past the end of the file"));
    const auto data = bytes.subspan(entry.offset, entry.size);
    std::string why;
    if (!(IsPng(data) ? ReadPngEntry(data, entry, why) : ReadDibHeader(data, entry, why)))
      return Refusal(EntryText(k + 1, why));
    read.entries.push_back(entry);
  }
  file = std::move(read);
  return {};
}

// `bytes` must be the whole file the entry was read from, since its offset counts from the file's
// start. The range is tested again because the two arrive separately.
Verdict ReadIconImage(std::span<const uint8_t> bytes, const IconEntry& entry, RgbaImage& image) {
  if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset)
    return Refusal(
        EntryText(static_cast<std::size_t>(entry.index), "reaches past the end of the file"));
  const auto data = bytes.subspan(entry.offset, entry.size);
  if (entry.format == FormatPng) {
    Verdict verdict = ReadPng(data, image);
    if (!verdict.ok())
      verdict.message = "icon entry " + std::to_string(entry.index) + ": " + verdict.message;
    return verdict;
  }
  std::string why;
  // The header is read a second time because IconEntry keeps neither the colour table nor the
  // masks that Decode needs.
  dib::Layout layout;
  if (!dib::ReadLayout(data, true, layout, why))
    return Refusal(EntryText(static_cast<std::size_t>(entry.index), why));
  const uint64_t rows = RowsBytes(layout);
  const bool masked = MaskFits(layout, data.size());
  // A length of 0 makes an empty mask span, which tells Decode that there is none.
  const uint64_t mask =
      masked ? dib::MaskRowBytes(layout) * static_cast<uint64_t>(layout.height) : 0;
  if (!masked && !(layout.bits == 32 && layout.tableEnd + rows <= data.size()))
    return Refusal(EntryText(static_cast<std::size_t>(entry.index), "is too short for its image"));
  RgbaImage read;
  dib::Decode(layout, data.subspan(layout.tableEnd, rows),
              data.subspan(layout.tableEnd + rows, mask), read);
  image = std::move(read);
  return {};
}

Verdict ChooseIconImage(const IconFile& file, const ImageChoice& choice, std::size_t& chosen) {
  if (file.entries.empty()) return Refusal("icon file holds no images");
  // An index takes precedence over a size. A size of 0 or less counts as not given and falls
  // through to the default rule.
  if (choice.index != 0) {
    if (choice.index < 1 || static_cast<std::size_t>(choice.index) > file.entries.size())
      return Refusal("icon file has no image " + std::to_string(choice.index) + " (it holds " +
                     std::to_string(file.entries.size()) + ")");
    chosen = static_cast<std::size_t>(choice.index - 1);
    return {};
  }
  if (choice.size > 0) {
    const auto positions = OfSize(file, choice.size);
    if (positions.empty())
      return Refusal("icon file has no " + std::to_string(choice.size) + " x " +
                     std::to_string(choice.size) + " image");
    chosen = ByDepth(file, positions);
    return {};
  }
  if (const auto positions = OfSize(file, DefaultIconSide); !positions.empty()) {
    chosen = ByDepth(file, positions);
    return {};
  }
  // The nearest by the longer side, the larger on a tie; then by depth.
  const auto distance = [](const IconEntry& entry) {
    return std::abs(std::max(entry.width, entry.height) - DefaultIconSide);
  };
  std::size_t best = 0;
  for (std::size_t p = 1; p < file.entries.size(); ++p) {
    const IconEntry &a = file.entries[p], &b = file.entries[best];
    // With 16 x 16 and 48 x 48 both 16 away from 32, the 48 wins. On a full tie the earlier entry
    // stays, as both comparisons are strict.
    if (distance(a) < distance(b) ||
        (distance(a) == distance(b) && std::max(a.width, a.height) > std::max(b.width, b.height)))
      best = p;
  }
  // Depth is compared only among entries of exactly the best one's width and height. The list
  // holds at least `best` itself, as ByDepth requires.
  std::vector<std::size_t> positions;
  for (std::size_t p = 0; p < file.entries.size(); ++p)
    if (file.entries[p].width == file.entries[best].width &&
        file.entries[p].height == file.entries[best].height)
      positions.push_back(p);
  chosen = ByDepth(file, positions);
  return {};
}

Verdict ReadIconOrPicture(std::span<const uint8_t> bytes, const ImageChoice& choice,
                          RgbaImage& image) {
  switch (FileKind(bytes)) {
    case KindIcon:
    case KindCursor: {
      IconFile file;
      // Every entry is checked here, so a damaged one refuses the file even when `choice` names
      // another.
      if (Verdict verdict = ReadIconFile(bytes, file); !verdict.ok()) return verdict;
      std::size_t chosen = 0;
      if (Verdict verdict = ChooseIconImage(file, choice, chosen); !verdict.ok()) return verdict;
      return ReadIconImage(bytes, file.entries[chosen], image);
    }
    case KindPng:
      return ReadPng(bytes, image);
    case KindBmp:
      return ReadBmp(bytes, image);
    default:
      return Refusal(std::string(MessageNotAnIconOrPicture));
  }
}

}  // namespace icons
