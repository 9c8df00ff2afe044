// Block transfers of a DC: pattern fills, copies from another DC's surface, and device-
// independent bitmaps stretched onto the page.
#include <cstdlib>

#include "ddi/xlate.h"
#include "gdi/bitmap.h"
#include "gdi/dib.h"
#include "gdi/dispatch.h"
#include "gdi/frame.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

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
  const RECTL rect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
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
  const RECTL rect{x, y, x + cx, y + cy};
  const auto brush = BrushOf(*dc);
  const auto clip = dc->state.clip;
  const POINTL shift = SourceShift(*src);
  return dc->device().Draw([=](Frame& f) -> BOOL {
    auto co = FrameClip(f, clip);
    auto bo = winsim::ddi::MakeBrush(brush, f.so);
    auto xlate = winsim::ddi::MakeXlate(winsim::ddi::SurfacePalette(source), winsim::ddi::SurfacePalette(f.so));
    RECTL target = ToSurface(f, rect);
    POINTL from{x1 + shift.x, y1 + shift.y};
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
  const RECTL dst_rect{xDest, yDest, xDest + wDest, yDest + hDest};
  const POINTL shift = SourceShift(*src);
  const RECTL src_rect{xSrc + shift.x, ySrc + shift.y, xSrc + shift.x + wSrc, ySrc + shift.y + hSrc};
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
  auto dib = std::make_shared<DibSurface>(lpbmi, lpBits, iUsage);
  if (!lpBits || !dib->valid() || DestWidth == 0 || DestHeight == 0 || SrcWidth == 0 || SrcHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A bottom-up DIB counts its source rows from the bottom.
  const LONG height = dib->so()->sizlBitmap.cy;
  const LONG top = lpbmi->bmiHeader.biHeight > 0 ? height - ySrc - SrcHeight : ySrc;
  const RECTL src_rect{xSrc, top, xSrc + SrcWidth, top + SrcHeight};
  const RECTL dst_rect{xDest, yDest, xDest + DestWidth, yDest + DestHeight};
  const auto brush = BrushOf(*dc);
  const auto clip = dc->state.clip;
  const ULONG mode = static_cast<ULONG>(dc->state.stretch_mode);
  const BOOL ok = dc->device().Draw([=](Frame& f) -> BOOL {
    auto co = FrameClip(f, clip);
    auto bo = winsim::ddi::MakeBrush(brush, f.so);
    auto xlate = winsim::ddi::MakeXlate(dib->palette(), winsim::ddi::SurfacePalette(f.so));
    RECTL target = ToSurface(f, dst_rect);
    RECTL source = src_rect;
    // Same size and upright: a block transfer; anything else is stretched.
    if (std::abs(DestWidth) == std::abs(SrcWidth) && std::abs(DestHeight) == std::abs(SrcHeight) && DestWidth > 0 &&
        DestHeight > 0 && SrcWidth > 0 && SrcHeight > 0) {
      POINTL from{source.left, source.top};
      POINTL brush_origin{-f.origin.x, -f.origin.y};
      return DispatchBitBlt(f, dib->so(), nullptr, &co->co, &xlate->xo, &target, &from, nullptr, &bo->bo, &brush_origin, Rop4Of(rop));
    }
    return DispatchStretchBlt(f, dib->so(), &co->co, &xlate->xo, &target, &source, mode == HALFTONE ? HALFTONE : COLORONCOLOR,
                              &bo->bo, Rop4Of(rop));
  });
  return ok ? std::abs(SrcHeight) : 0;
}

WINSIM_API int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                                        UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  // The whole bitmap at once: the band form (a range of scan lines) is not taken.
  if (!lpbmi || StartScan != 0 || cLines != static_cast<UINT>(std::abs(lpbmi->bmiHeader.biHeight)) || w > 0x8000 || h > 0x8000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return StretchDIBits(hdc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc, ySrc, static_cast<int>(w),
                       static_cast<int>(h), lpvBits, lpbmi, ColorUse, SRCCOPY);
}
