// Reading device-independent bitmaps.
#include "gdi/dib.h"

#include <cstdlib>
#include <cstring>

namespace winsim::gdi {

ULONG FormatOf(WORD bits) {
  switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

namespace {

// The headers a DIB may open with: the plain one and its longer versions (with the colour masks,
// then the alpha mask, then colour space and profile). The colour table follows the header, so a
// size no header has would place it anywhere behind what the caller handed over.
bool IsHeaderSize(DWORD size) {
  constexpr DWORD kHeaders[] = {sizeof(BITMAPINFOHEADER), 52, 56, 108, 124};
  for (DWORD known : kHeaders)
    if (size == known) return true;
  return false;
}

}  // namespace

DibSurface::DibSurface(const BITMAPINFO* info, const void* bits, UINT usage, bool copy) {
  if (!info || usage != DIB_RGB_COLORS) return;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const ULONG format = FormatOf(h.biBitCount);
  if (!IsHeaderSize(h.biSize) || h.biPlanes != 1 || !format || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biWidth > 0x8000 || h.biHeight < -0x8000 || h.biHeight > 0x8000 ||
      !(h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32))))
    return;
  const LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;  // the height is in range: its negation is too
  const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
  size_t table_bytes = 0;
  if (h.biBitCount <= 8) {
    const ULONG entries = h.biClrUsed ? std::min<ULONG>(h.biClrUsed, 1u << h.biBitCount) : 1u << h.biBitCount;
    std::vector<ULONG> colors;
    for (ULONG i = 0; i < entries; ++i) {
      const BYTE* q = table + 4 * i;  // RGBQUAD: blue, green, red, reserved
      colors.push_back(RGB(q[2], q[1], q[0]));
    }
    table_bytes = 4 * entries;
    palette_ = std::make_shared<ddi::Palette>(PAL_INDEXED, std::move(colors), 0, 0, 0);
  } else if (h.biCompression == BI_BITFIELDS) {
    // A header longer than the plain one carries the three masks in its own fields, right after
    // the plain part; the plain header is followed by them.
    constexpr size_t kMasksInHeader = sizeof(BITMAPINFOHEADER) + 3 * sizeof(ULONG);
    const bool in_header = h.biSize >= kMasksInHeader;
    ULONG masks[3];
    std::memcpy(masks, in_header ? reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER) : table,
                sizeof masks);
    table_bytes = in_header ? 0 : sizeof masks;
    palette_ = std::make_shared<ddi::Palette>(PAL_BITFIELDS, std::vector<ULONG>{}, masks[0], masks[1], masks[2]);
  } else {
    palette_ = ddi::Palette::DefaultFor(format);
  }
  if (!bits) bits = table + table_bytes;
  const LONG stride = ddi::AlignedStride(format, h.biWidth);
  // A page drawn in bands plays its drawing after the caller's call returned, so it reads a copy;
  // a drawing done at once reads the caller's bits, which the engine only reads as a source.
  auto* first = static_cast<BYTE*>(const_cast<void*>(bits));
  if (copy) {
    bits_.assign(first, first + static_cast<size_t>(stride) * static_cast<size_t>(rows));
    first = bits_.data();
  }
  // A DIB is bottom-up unless its height is negative.
  handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{h.biWidth, rows}, stride, format,
                                                    h.biHeight < 0 ? BMF_TOPDOWN : 0, first));
  so_ = EngLockSurface(handle_);
  if (so_) ddi::SetSurfacePalette(handle_, palette_);
}

DibSurface::~DibSurface() {
  if (handle_) EngDeleteSurface(handle_);
}

bool ReadPackedDib(const void* dib, UINT usage, LONG& width, LONG& height, std::vector<COLORREF>& pixels) {
  DibSurface surface(static_cast<const BITMAPINFO*>(dib), nullptr, usage);
  if (!surface.valid()) return false;
  width = surface.so()->sizlBitmap.cx;
  height = surface.so()->sizlBitmap.cy;
  if (static_cast<LONGLONG>(width) * height > 256 * 256) return false;  // a pattern, not a picture
  pixels.clear();
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) pixels.push_back(surface.palette()->ToRgb(ddi::ReadPixel(surface.so(), x, y)));
  return true;
}

}  // namespace winsim::gdi
