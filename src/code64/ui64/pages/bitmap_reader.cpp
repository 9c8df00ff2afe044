// The bitmap file reader and the place of bitmaps that data names (see bitmap_reader.h).
#include "pages/bitmap_reader.h"

#include <string>

#include "context/driver_context.h"
#include "model/model_parse.h"
#include "storage/paths.h"
#include "winsim/win32.h"

namespace zema::ui {
namespace {

// Guards the loading of bitmap files and the paths built from names found in data. ResLoadBmpFile
// reads the file into memory, has ResParseBmp check the header against the real byte count, and
// only then lets LoadImageW make a bitmap; the size it reports comes from the parsed layout.
// ResResolveBitmapName works apart from both and turns a bare name into a path. Nothing here keeps
// state between calls.
constexpr std::size_t kFileHeader = 14;
constexpr std::int64_t kMostSide = 0x8000;
constexpr std::uint32_t kMostFileBytes = 64u << 20;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int ResParseBmp(const std::uint8_t* bytes, std::size_t size, BmpLayout* layout) {
  // At least 14 + 40 = 54 bytes must be there, so every header field read below lies inside the
  // buffer.
  if (!bytes || !layout || size < kFileHeader + kBmpInfoHeader) return kBmpTruncated;
  const std::uint8_t* info = bytes + kFileHeader;
  if (BmpU32(info) != kBmpInfoHeader) return kBmpNotInfoHeader;
  const auto width = static_cast<std::int32_t>(BmpU32(info + 4));
  const auto height = static_cast<std::int32_t>(BmpU32(info + 8));
  const std::uint16_t bit_count = U16(info + 14);
  if (U16(info + 12) != 1) return kBmpBadShape;
  switch (bit_count) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return kBmpBadShape;
  }
  if (BmpU32(info + 16) != 0) return kBmpCompressed;  // the row arithmetic holds for plain rows only
  // Widened to 64 bits before the sign is turned, because the lowest 32-bit height has no positive
  // 32-bit counterpart.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (width <= 0 || rows == 0 || width > kMostSide || rows > kMostSide) return kBmpBadShape;
  // Up to 8 bits a full palette of four-byte entries is counted: 8 bits gives 40 + 4 × 256 = 1064
  // bytes, 24 bits just 40.
  const std::uint64_t header = kBmpInfoHeader + (bit_count <= 8 ? 4ull << bit_count : 0);
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, so 32 bytes.
  const std::uint64_t row = (static_cast<std::uint64_t>(width) * bit_count + 31) / 32 * 4;
  const std::uint64_t pixels = row * static_cast<std::uint64_t>(rows);
  if (kFileHeader + header + pixels > size) return kBmpTruncated;
  layout->width = width;
  layout->height = height;
  layout->bit_count = bit_count;
  layout->header_bytes = static_cast<std::uint32_t>(header);
  layout->pixel_bytes = static_cast<std::uint32_t>(pixels);
  return kBmpOk;
}

HBITMAP ResLoadBmpFile(const char16_t* path, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!path || !*path) return nullptr;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // A file larger than any picture a page shows is not read at all.
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  std::string bytes;
  const bool read = size != INVALID_FILE_SIZE && high == 0 && size <= kMostFileBytes && ModelReadOpenFile(file, bytes);
  CloseHandle(file);
  BmpLayout layout;
  if (!read || ResParseBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &layout) != kBmpOk)
    return nullptr;
  auto* bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return nullptr;
  if (width) *width = layout.width;
  // A top-down picture has a negative height; the caller gets the plain row count, and owns the
  // returned bitmap.
  if (height) *height = layout.height < 0 ? -layout.height : layout.height;
  return bitmap;
}

bool ResResolveBitmapName(DriverContext* context, const char16_t* name, char16_t* path, int capacity) {
  if (!context || !name || !*name || !path || capacity <= 0) return false;
  std::u16string_view bare(name);
  if (bare == u"." || bare == u".." || bare.find_first_of(u"\\/:") != std::u16string_view::npos) return false;
  if (bare.back() == u'.' || bare.back() == u' ') return false;  // names the system would trim to another file
  return PathJoinContextDriverDir(path, capacity, name, context);
}

}  // namespace zema::ui
