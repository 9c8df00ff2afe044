// Bitmap files the pages show (a watermark picture the user chose, a picture a model names):
// the reader checks a file's bytes before anything is made of them, and a name that comes from
// data is only ever a bare file name in the driver folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// What the reader found: the info header with its palette, and the pixel rows after them.
struct BmpLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;       // as the header gives it: negative for rows top-down
  std::uint16_t bit_count = 0;
  std::uint32_t header_bytes = 0;  // info header and palette, from offset 14
  std::uint32_t pixel_bytes = 0;   // rows × row size, right after the palette
};

// The bytes of the info header a bitmap starts with, and a little-endian 32-bit number.
inline constexpr std::size_t kBmpInfoHeader = 40;
inline std::uint32_t BmpU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Failure codes of the reader.
inline constexpr int kBmpOk = 0, kBmpTruncated = 1, kBmpNotInfoHeader = 2, kBmpBadShape = 3, kBmpCompressed = 4;

// Reads the layout of a bitmap file's `size` bytes: an info header of 40 bytes at offset 14,
// an uncompressed picture of 1, 4, 8, 16, 24 or 32 bits per pixel whose palette (for 8 bits and
// fewer, every entry) and rows lie inside the bytes. Reads nothing past `size`.
int ResParseBmp(const std::uint8_t* bytes, std::size_t size, BmpLayout* layout);

// The file's bitmap with its width and height, or null (and 0, 0) for a file that is missing,
// larger than a picture can be, or refused by ResParseBmp.
HBITMAP ResLoadBmpFile(const char16_t* path, int* width, int* height);

// The path of a bitmap that data names: `name` must be a bare file name (no folder, drive,
// stream or parent part); it is looked for in the context's driver folder. False otherwise.
bool ResResolveBitmapName(DriverContext* context, const char16_t* name, char16_t* path, int capacity);

}  // namespace zema::ui
