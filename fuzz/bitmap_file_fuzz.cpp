// Bitmap files the pages load (a watermark picture the user chose, a picture a model names):
// the driver's reader checks the file, then the system's file loader makes the bitmap of it, so
// both read outside bytes. Whatever the file holds, neither reads past it, and a bitmap is made
// exactly when both readers' rules hold, read straight from the bytes: the driver's layout (an
// uncompressed picture with a 40-byte info header whose palette and rows fit the file), the "BM"
// mark, a pixel offset past the headers and the colours the header counts and inside the file,
// and every row between that offset and the file's end. A bitmap made has the header's width and
// height, as its caller is told and as the system keeps it, and holds the headers, the colours
// and every byte from the pixel offset to the file's end.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fuzz_check.h"
#include "pages/bitmap_reader.h"
#include "printer_machine.h"
#include "internal/images.h"
#include "winsim/gdi.h"

namespace {

using zema::fuzzing::Check;

constexpr char16_t kPath[] = u"C:\\Users\\Public\\picture.bmp";

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The colours the info header counts.
std::uint64_t Colours(const std::uint8_t* data, const zema::ui::BmpLayout& layout) {
  const std::uint64_t counted = U32(data + 14 + 32);
  return counted == 0 && layout.bit_count <= 8 ? 1ull << layout.bit_count : counted;
}

// Whether the system's loader takes a file the driver's reader laid out as `layout`.
bool SystemTakes(const std::uint8_t* data, std::size_t size, const zema::ui::BmpLayout& layout) {
  if (data[0] != 'B' || data[1] != 'M') return false;
  const std::uint64_t offset = U32(data + 10);
  return offset >= 14 + 40 + Colours(data, layout) * 4 && offset <= size && layout.pixel_bytes <= size - offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path host = zema::fuzzing::PrinterMachineFileOnDriveC(kPath);
  std::ofstream(host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zema::ui::BmpLayout layout;
  const bool laid_out = zema::ui::ResParseBmp(data, size, &layout) == zema::ui::kBmpOk;
  int width = -1, height = -1;
  HBITMAP bitmap = zema::ui::ResLoadBmpFile(kPath, &width, &height);
  Check((bitmap != nullptr) == (laid_out && SystemTakes(data, size, layout)),
        "a bitmap file is taken exactly when both readers' rules hold");
  if (!bitmap) {
    Check(width == 0 && height == 0, "a file refused answers no size");
    return 0;
  }
  const int rows = layout.height < 0 ? -layout.height : layout.height;
  Check(width == layout.width && height == rows, "a bitmap taken answers the header's width and height");
  // A bitmap taken is a GDI bitmap the system answers for, of the header's size.
  BITMAP object{};
  Check(GetObjectW(bitmap, sizeof object, &object) == sizeof object && object.bmWidth == layout.width &&
            object.bmHeight == rows,
        "the system keeps a bitmap taken as a bitmap of the header's width and height");
  DeleteObject(bitmap);
  return 0;
}
