#pragma once
// The little-endian records of Windows icon and bitmap files, laid out as the
// files hold them. Each record's size is the size of its bytes in the file,
// asserted here; they are read and written whole, never by bare offsets.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace icons {

static_assert(std::endian::native == std::endian::little,
              "the records are copied as the files hold them: little-endian");

// ICONDIR: the head of an icon (type 1) or cursor (type 2) file.
struct IconDirRecord {
  uint16_t reserved = 0;
  uint16_t type = 0;
  uint16_t count = 0;
};
static_assert(sizeof(IconDirRecord) == 6);

// ICONDIRENTRY: one per image, right after the head. A width or height byte
// of 0 stands for 256. For a cursor, planes and bitCount hold the hot spot.
struct IconDirEntryRecord {
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t colourCount = 0;
  uint8_t reserved = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t bytesInRes = 0;
  uint32_t imageOffset = 0;
};
static_assert(sizeof(IconDirEntryRecord) == 16);

// BITMAPFILEHEADER: the head of a .BMP file ("BM").
struct BitmapFileRecord {
  uint16_t type = 0;
  uint16_t sizeLow = 0;  // the file size, split: the record has no padding
  uint16_t sizeHigh = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint16_t offBitsLow = 0;  // where the pixels start
  uint16_t offBitsHigh = 0;
  uint32_t OffBits() const { return uint32_t{offBitsLow} | uint32_t{offBitsHigh} << 16; }
};
static_assert(sizeof(BitmapFileRecord) == 14);

// BITMAPINFOHEADER. In an icon the height counts the colour bitmap and the
// mask below it, so it is twice the image's.
struct BitmapInfoRecord {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapInfoRecord) == 40);

// BITMAPCOREHEADER, the OS/2 form: 16-bit sizes, 3-byte colour entries.
struct BitmapCoreRecord {
  uint32_t size = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
};
static_assert(sizeof(BitmapCoreRecord) == 12);

// RGBQUAD: one colour table entry.
struct RgbQuadRecord {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};
static_assert(sizeof(RgbQuadRecord) == 4);

// The record at `at`; the caller has checked that its bytes are there.
template <typename Record>
Record LoadRecord(std::span<const uint8_t> bytes, std::size_t at) {
  static_assert(std::is_trivially_copyable_v<Record>);
  Record record;
  std::memcpy(&record, bytes.subspan(at, sizeof(Record)).data(), sizeof(Record));
  return record;
}

// True when a record of this type fits at `at`.
template <typename Record>
bool RecordFits(std::span<const uint8_t> bytes, std::size_t at) {
  return at <= bytes.size() && bytes.size() - at >= sizeof(Record);
}

template <typename Record>
void StoreRecord(std::span<uint8_t> bytes, std::size_t at, const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  std::memcpy(bytes.subspan(at, sizeof(Record)).data(), &record, sizeof(Record));
}

}  // namespace icons
