// Pictures drawn with their colour key (see picture_drawing.h). Each palette picture is drawn
// with palettes rewritten for the purpose: for plain transparency a mask (key white, the rest
// black) ANDed onto the target and then the picture with its key black ORed over it; for a
// solid background the picture once with its key entries in that colour.
#include "pages/picture_drawing.h"

#include <vector>

#include "pages/bitmap_reader.h"
#include "pages/picture_resources.h"
#include "winsim/win32.h"

namespace zema::ui {
namespace {

struct Dib {
  std::int32_t width = 0, height = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  std::size_t colors = 0;      // palette entries
  std::size_t bits_at = 0;     // offset of the pixel bits
};

// The layout of a packed DIB whose palette lies inside its bytes.
bool ReadDib(const std::uint8_t* dib, std::size_t size, Dib* out) {
  if (!dib || size < kBmpInfoHeader || BmpU32(dib) != kBmpInfoHeader) return false;
  out->width = static_cast<std::int32_t>(BmpU32(dib + 4));
  out->height = static_cast<std::int32_t>(BmpU32(dib + 8));
  out->bits = static_cast<std::uint16_t>(dib[14] | dib[15] << 8);
  out->compression = BmpU32(dib + 16);
  std::size_t used = BmpU32(dib + 32);
  if (out->bits <= 8 && (used == 0 || used > (1u << out->bits))) used = 1u << out->bits;
  out->colors = out->bits <= 8 ? used : 0;
  out->bits_at = kBmpInfoHeader + 4 * out->colors;
  if (out->width <= 0 || out->height == 0 || out->width > 0x8000 || out->bits_at >= size) return false;
  // The pixels must lie inside the bytes too: plain rows by their arithmetic, compressed ones by
  // the size the header gives them.
  const std::uint64_t rows = out->height < 0 ? -static_cast<std::int64_t>(out->height) : out->height;
  const std::uint64_t pixels = out->compression == 0
                                   ? (static_cast<std::uint64_t>(out->width) * out->bits + 31) / 32 * 4 * rows
                                   : BmpU32(dib + 20);
  return rows <= 0x8000 && out->bits_at + pixels <= size;
}

COLORREF Entry(const std::uint8_t* palette, std::size_t index) {
  const std::uint8_t* q = palette + 4 * index;  // blue, green, red, reserved
  return RGB(q[2], q[1], q[0]);
}

void SetEntry(std::uint8_t* palette, std::size_t index, COLORREF colour) {
  std::uint8_t* q = palette + 4 * index;
  q[0] = GetBValue(colour);
  q[1] = GetGValue(colour);
  q[2] = GetRValue(colour);
  q[3] = 0;
}

// The DIB with each palette entry replaced: key entries by `key_to`, the others by `other_to`
// (CLR_INVALID keeps them).
std::vector<std::uint8_t> Repainted(const std::uint8_t* dib, std::size_t size, const Dib& layout, COLORREF key,
                                    COLORREF key_to, COLORREF other_to) {
  std::vector<std::uint8_t> copy(dib, dib + size);
  std::uint8_t* palette = copy.data() + kBmpInfoHeader;
  for (std::size_t i = 0; i < layout.colors; ++i) {
    const bool is_key = Entry(palette, i) == key;
    if (is_key) SetEntry(palette, i, key_to);
    else if (other_to != CLR_INVALID) SetEntry(palette, i, other_to);
  }
  return copy;
}

int Blit(HDC dc, int x, int y, const Dib& layout, const std::uint8_t* dib, DWORD rop) {
  const int rows = layout.height < 0 ? -layout.height : layout.height;
  return StretchDIBits(dc, x, y, layout.width, rows, 0, 0, layout.width, rows, dib + layout.bits_at,
                       reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, rop) != 0;
}

}  // namespace

void ResAnchorPicture(std::uint32_t flags, int width, int height, int* x, int* y) {
  if (flags & kPictureRightX) *x -= width;
  else if (flags & kPictureCentreX) *x -= width / 2;
  if (flags & kPictureBottomY) *y -= height;
  else if (flags & kPictureMiddleY) *y -= height / 2;
}

COLORREF ResPictureKey(const std::uint8_t* dib, std::size_t size) {
  Dib layout;
  if (!ReadDib(dib, size, &layout) || layout.bits != 4) return kPictureKey;
  const std::uint8_t* palette = dib + kBmpInfoHeader;
  if (layout.compression == 0) return Entry(palette, dib[layout.bits_at] >> 4);
  // A compressed picture: its first run paints pixel (0, height - 1) with its first byte pair.
  if (layout.bits_at + 1 >= size) return kPictureKey;
  return Entry(palette, dib[layout.bits_at + 1] >> 4);
}

int ResDrawDib(HDC dc, int x, int y, const std::uint8_t* dib, std::size_t size, std::uint32_t flags,
               COLORREF background) {
  Dib layout;
  if (!dc || !ReadDib(dib, size, &layout)) return 0;
  const int rows = layout.height < 0 ? -layout.height : layout.height;
  ResAnchorPicture(flags, layout.width, rows, &x, &y);
  if ((flags & kPictureOpaque) || layout.bits > 8) return Blit(dc, x, y, layout, dib, SRCCOPY);
  // A picture laid with another goes on as it is: the other one is its mask.
  if (flags & (kPictureNoMask | kPictureAnd | kPictureMergePaint))
    return Blit(dc, x, y, layout, dib, (flags & kPictureAnd) ? SRCAND : (flags & kPictureMergePaint) ? MERGEPAINT : SRCPAINT);
  const COLORREF key = ResPictureKey(dib, size);
  if (flags & kPicturePlain) {
    const std::vector<std::uint8_t> mask = Repainted(dib, size, layout, key, RGB(255, 255, 255), RGB(0, 0, 0));
    const std::vector<std::uint8_t> picture = Repainted(dib, size, layout, key, RGB(0, 0, 0), CLR_INVALID);
    return Blit(dc, x, y, layout, mask.data(), SRCAND) && Blit(dc, x, y, layout, picture.data(), SRCPAINT);
  }
  const std::vector<std::uint8_t> picture = Repainted(dib, size, layout, key, background, CLR_INVALID);
  return Blit(dc, x, y, layout, picture.data(), SRCCOPY);
}

SIZE ResDrawDibNaturalSize(HDC dc, const std::uint8_t* dib, std::size_t size, const PreviewAdjust& adjust, bool grey,
                           PicturePalette* palette) {
  Dib layout;
  if (!dc || !ReadDib(dib, size, &layout)) return {};
  PicturePalette& shared = palette ? *palette : ResProcessPalette();
  std::vector<std::uint8_t> copy(dib, dib + size);
  std::uint8_t* colours = copy.data() + kBmpInfoHeader;
  for (std::size_t i = 0; i < layout.colors; ++i) {
    const COLORREF shown = ResAdjustPreviewColor(adjust, Entry(colours, i), grey);
    SetEntry(colours, i, shown);
    shared.Use(dc, static_cast<int>(i), shown);
  }
  // A palette display shows the preview's colours only through the palette realised in the DC.
  HPALETTE before = shared.Use(dc, -1, 0);
  const bool drawn = Blit(dc, 0, 0, layout, copy.data(), SRCCOPY);
  if (before) DeleteObject(SelectPalette(dc, before, FALSE));
  if (!drawn) return {};
  return {layout.width, layout.height < 0 ? -layout.height : layout.height};
}

int ResDrawResourcePicture(DriverContext* context, HDC dc, int x, int y, unsigned id, std::uint32_t flags,
                           COLORREF background) {
  std::size_t size = 0;
  const std::uint8_t* dib = ResBitmapBytes(context, id, &size);
  return dib ? ResDrawDib(dc, x, y, dib, size, flags, background) : 0;
}

}  // namespace zema::ui
