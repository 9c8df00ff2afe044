// Block transfers of a DC: pattern fills, copies from another DC's surface, and device-
// independent bitmaps stretched onto the page.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "ddi/xlate.h"
#include "gdi/bitmap.h"
#include "gdi/blit_geometry.h"
#include "gdi/dib.h"
#include "gdi/dispatch.h"
#include "gdi/frame.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

// The scan lines StretchDIBits answers: the source height, whatever its sign.
int Lines(int height) { return static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t{height}), INT_MAX)); }

ROP4 Rop4Of(DWORD rop) { return ((rop >> 16) & 0xFF) * 0x101u; }

// Where a source DC's coordinates sit in its surface: a window DC reads from its client area.
POINTL SourceShift(DeviceContext& src) {
  auto* bitmap = dynamic_cast<BitmapDevice*>(&src.device());
  return bitmap ? bitmap->offset() : POINTL{0, 0};
}

ddi::LogicalBrush BrushOf(DeviceContext& dc) {
  auto object = dc.Selected(OBJ_BRUSH);
  ddi::LogicalBrush brush = object ? object->brush : ddi::LogicalBrush{};
  brush.background = dc.state.bk_color;
  return brush;
}

}  // namespace
}  // namespace winsim::gdi

using namespace winsim::gdi;
using winsim::ddi::RopUsesSource;

WINSIM_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (RopUsesSource(static_cast<BYTE>(rop >> 16))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL given = DeviceRect(x, y, w, h);
  const RECTL rect{std::min(given.left, given.right), std::min(given.top, given.bottom), std::max(given.left, given.right),
                   std::max(given.top, given.bottom)};
  const auto brush = BrushOf(*dc);
  const auto clip = dc->state.clip;
  return dc->device().Draw([=](Frame& f) -> BOOL {
    auto co = FrameClip(f, clip);
    auto bo = winsim::ddi::MakeBrush(brush, f.so);
    RECTL target = ToSurface(f, rect);
    POINTL brush_origin{-f.origin.x, -f.origin.y};
    return DispatchBitBlt(f, nullptr, nullptr, &co->co, nullptr, &target, nullptr, nullptr, &bo->bo, &brush_origin, Rop4Of(rop));
  });
}

WINSIM_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  if (!RopUsesSource(static_cast<BYTE>(rop >> 16))) return PatBlt(hdc, x, y, cx, cy, rop);
  auto dc = FindDc(hdc);
  auto src = FindDc(hdcSrc);
  if (!dc || !src) return FALSE;
  SURFOBJ* source = src->device().Surface();
  if (!source || !source->pvScan0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // only a surface with bits can be read
    return FALSE;
  }
  // The source is cut to the bitmap and the destination with it.
  const POINTL shift = SourceShift(*src);
  BlitGeometry g;
  if (!MapBlit(x, y, cx, cy, std::int64_t{x1} + shift.x, std::int64_t{y1} + shift.y, cx, cy, source->sizlBitmap, &g))
    return TRUE;
  const auto brush = BrushOf(*dc);
  const auto clip = dc->state.clip;
  return dc->device().Draw([=](Frame& f) -> BOOL {
    auto co = FrameClip(f, clip);
    auto bo = winsim::ddi::MakeBrush(brush, f.so);
    auto xlate = winsim::ddi::MakeXlate(winsim::ddi::SurfacePalette(source), winsim::ddi::SurfacePalette(f.so));
    RECTL target = ToSurface(f, g.dst);
    POINTL from{g.src.left, g.src.top};
    POINTL brush_origin{-f.origin.x, -f.origin.y};
    return DispatchBitBlt(f, source, nullptr, &co->co, &xlate->xo, &target, &from, nullptr, &bo->bo, &brush_origin, Rop4Of(rop));
  });
}

WINSIM_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                                  int wSrc, int hSrc, DWORD rop) {
  if (wDest == wSrc && hDest == hSrc) return BitBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, rop);
  auto dc = FindDc(hdcDest);
  auto src = FindDc(hdcSrc);
  if (!dc || !src) return FALSE;
  SURFOBJ* source = src->device().Surface();
  if (!source || !source->pvScan0 || wSrc == 0 || hSrc == 0 || wDest == 0 || hDest == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const POINTL shift = SourceShift(*src);
  BlitGeometry g;
  if (!MapBlit(xDest, yDest, wDest, hDest, std::int64_t{xSrc} + shift.x, std::int64_t{ySrc} + shift.y, wSrc, hSrc,
               source->sizlBitmap, &g))
    return TRUE;
  const RECTL dst_rect = g.dst, src_rect = g.src;
  const auto brush = BrushOf(*dc);
  const auto clip = dc->state.clip;
  const ULONG mode = dc->state.stretch_mode == HALFTONE ? HALFTONE : COLORONCOLOR;
  return dc->device().Draw([=](Frame& f) -> BOOL {
    auto co = FrameClip(f, clip);
    auto bo = winsim::ddi::MakeBrush(brush, f.so);
    auto xlate = winsim::ddi::MakeXlate(winsim::ddi::SurfacePalette(source), winsim::ddi::SurfacePalette(f.so));
    RECTL target = ToSurface(f, dst_rect);
    RECTL from = src_rect;
    return DispatchStretchBlt(f, source, &co->co, &xlate->xo, &target, &from, mode, &bo->bo, Rop4Of(rop));
  });
}

WINSIM_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                                    int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                                    DWORD rop) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  // Without bits there is nothing to draw: the bits are not taken from behind the header, which
  // holds only what it describes.
  if (!lpBits || !lpbmi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The caller's bits are read in place when the drawing is done before the call returns.
  auto dib = std::make_shared<DibSurface>(lpbmi, lpBits, iUsage, dc->device().KeepsDrawing());
  if (!dib->valid() || DestWidth == 0 || DestHeight == 0 || SrcWidth == 0 || SrcHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A bottom-up DIB counts its source rows from the bottom. The source is cut to the bitmap,
  // and a source extent whose sign differs from the destination's mirrors the image.
  const LONG height = dib->so()->sizlBitmap.cy;
  const std::int64_t top = lpbmi->bmiHeader.biHeight > 0 ? std::int64_t{height} - ySrc - SrcHeight : ySrc;
  BlitGeometry g;
  if (!MapBlit(xDest, yDest, DestWidth, DestHeight, xSrc, top, SrcWidth, SrcHeight, dib->so()->sizlBitmap, &g))
    return Lines(SrcHeight);
  const auto brush = BrushOf(*dc);
  const auto clip = dc->state.clip;
  const ULONG mode = static_cast<ULONG>(dc->state.stretch_mode);
  const BOOL ok = dc->device().Draw([=](Frame& f) -> BOOL {
    auto co = FrameClip(f, clip);
    auto bo = winsim::ddi::MakeBrush(brush, f.so);
    auto xlate = winsim::ddi::MakeXlate(dib->palette(), winsim::ddi::SurfacePalette(f.so));
    RECTL target = ToSurface(f, g.dst);
    RECTL source = g.src;
    // Same size and upright: a block transfer; anything else is stretched.
    if (target.right - target.left == source.right - source.left &&
        target.bottom - target.top == source.bottom - source.top) {
      POINTL from{source.left, source.top};
      POINTL brush_origin{-f.origin.x, -f.origin.y};
      return DispatchBitBlt(f, dib->so(), nullptr, &co->co, &xlate->xo, &target, &from, nullptr, &bo->bo, &brush_origin, Rop4Of(rop));
    }
    return DispatchStretchBlt(f, dib->so(), &co->co, &xlate->xo, &target, &source, mode == HALFTONE ? HALFTONE : COLORONCOLOR,
                              &bo->bo, Rop4Of(rop));
  });
  return ok ? Lines(SrcHeight) : 0;
}

WINSIM_API int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                                        UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  // The whole bitmap at once: the band form (a range of scan lines) is not taken.
  if (!lpbmi || StartScan != 0 || cLines != std::abs(std::int64_t{lpbmi->bmiHeader.biHeight}) || w > 0x8000 || h > 0x8000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return StretchDIBits(hdc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc, ySrc, static_cast<int>(w),
                       static_cast<int>(h), lpvBits, lpbmi, ColorUse, SRCCOPY);
}
