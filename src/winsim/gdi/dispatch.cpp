// Hooked calls to the driver, unhooked ones to the engine, each logged.
#include "gdi/dispatch.h"

#include <algorithm>
#include <cstdio>

#include "ddi/path.h"
#include "gdi/driver.h"

namespace winsim::gdi {
namespace {

template <class F>
F Hooked(Frame& f, FLONG hook, ULONG index) {
  if (!(f.device->Hooks() & hook)) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f.device->Entry(index)));
}

bool HasBits(Frame& f) { return f.so->pvScan0 != nullptr; }

// A target wholly beside the surface (a band, or the page) changes none of its pixels: GDI
// leaves the call out rather than hand the driver a rectangle it cannot draw on.
bool Beside(Frame& f, const RECTL& target) {
  return std::max(target.left, target.right) <= 0 || std::max(target.top, target.bottom) <= 0 ||
         std::min(target.left, target.right) >= f.so->sizlBitmap.cx || std::min(target.top, target.bottom) >= f.so->sizlBitmap.cy;
}

std::string Rop(ROP4 rop4) {
  char text[16];
  std::snprintf(text, sizeof text, "rop=%04X", rop4 & 0xFFFF);
  return text;
}

std::string Rect(const RECTL* r) {
  if (!r) return "rect=none";
  char text[64];
  std::snprintf(text, sizeof text, "rect=%d,%d,%d,%d", r->left, r->top, r->right, r->bottom);
  return text;
}

}  // namespace

BOOL DispatchBitBlt(Frame& f, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* dst, POINTL* src_origin,
                    POINTL* mask_origin, BRUSHOBJ* bo, POINTL* brush_origin, ROP4 rop4) {
  if (Beside(f, *dst)) return TRUE;
  const bool plain_copy = (rop4 & 0xFFFF) == 0xCCCC && src;
  if (plain_copy)
    if (auto copy = Hooked<PFN_DrvCopyBits>(f, HOOK_COPYBITS, INDEX_DrvCopyBits)) {
      LogDdiCall("DrvCopyBits", [&] { return Rect(dst) + " " + DescribeClip(co); });
      return copy(f.so, src, co, xlo, dst, src_origin);
    }
  if (auto blt = Hooked<PFN_DrvBitBlt>(f, HOOK_BITBLT, INDEX_DrvBitBlt)) {
    LogDdiCall("DrvBitBlt", [&] {
      return Rop(rop4) + " " + Rect(dst) + " " + DescribeClip(co) + " " + DescribeBrush(bo) + (src ? " source" : "") +
             (mask ? " mask" : "");
    });
    return blt(f.so, src, mask, co, xlo, dst, src_origin, mask_origin, bo, brush_origin, rop4);
  }
  LogDdiCall("EngBitBlt", [&] { return Rop(rop4) + " " + Rect(dst); });
  return EngBitBlt(f.so, src, mask, co, xlo, dst, src_origin, mask_origin, bo, brush_origin, rop4);
}

BOOL DispatchStretchBlt(Frame& f, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* dst, RECTL* src_rect, ULONG mode,
                        BRUSHOBJ* bo, ROP4 rop4) {
  if (Beside(f, *dst)) return TRUE;
  POINTL origin{-f.origin.x, -f.origin.y};  // the halftone pattern lines up with the page, not the band
  if ((rop4 & 0xFFFF) != 0xCCCC) {
    if (auto rop = Hooked<PFN_DrvStretchBltROP>(f, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP)) {
      LogDdiCall("DrvStretchBltROP", [&] { return Rop(rop4) + " " + Rect(dst) + " " + DescribeClip(co); });
      return rop(f.so, src, nullptr, co, xlo, nullptr, &origin, dst, src_rect, nullptr, mode, bo, rop4);
    }
  } else if (auto stretch = Hooked<PFN_DrvStretchBlt>(f, HOOK_STRETCHBLT, INDEX_DrvStretchBlt)) {
    LogDdiCall("DrvStretchBlt", [&] { return Rect(dst) + " " + DescribeClip(co); });
    return stretch(f.so, src, nullptr, co, xlo, nullptr, &origin, dst, src_rect, nullptr, mode);
  }
  if (HasBits(f)) {
    LogDdiCall("EngStretchBltROP", [&] { return Rop(rop4) + " " + Rect(dst); });
    return EngStretchBltROP(f.so, src, nullptr, co, xlo, nullptr, &origin, dst, src_rect, nullptr, mode, bo, rop4);
  }
  // A device surface: the engine stretches into a bitmap of the device's format, which goes to
  // the driver as a block transfer. The bitmap covers only the part of the target on the
  // surface (and inside the clip), so a picture stretched far beyond the page needs no more.
  const RECTL bounds = ddi::EngineWindow(f.so, co);
  const RECTL visible{std::max(bounds.left, std::min(dst->left, dst->right)), std::max(bounds.top, std::min(dst->top, dst->bottom)),
                      std::min(bounds.right, std::max(dst->left, dst->right)),
                      std::min(bounds.bottom, std::max(dst->top, dst->bottom))};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return TRUE;
  HSURF temp = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{visible.right - visible.left, visible.bottom - visible.top}, 0,
                                                       f.so->iBitmapFormat, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(temp);
  if (!so) return FALSE;
  ddi::SetSurfacePalette(temp, ddi::SurfacePalette(f.so));
  // The target as seen from the bitmap: it may reach beyond the bitmap, which the stretch cuts.
  RECTL local{dst->left - visible.left, dst->top - visible.top, dst->right - visible.left, dst->bottom - visible.top};
  POINTL halftone{-f.origin.x - visible.left, -f.origin.y - visible.top};
  RECTL target = visible;
  BOOL ok = EngStretchBlt(so, src, nullptr, nullptr, xlo, nullptr, &halftone, &local, src_rect, nullptr, mode);
  POINTL zero{0, 0};
  if (ok) ok = DispatchBitBlt(f, so, nullptr, co, nullptr, &target, &zero, nullptr, bo, nullptr, rop4);
  EngDeleteSurface(temp);
  return ok;
}

BOOL DispatchSpans(Frame& f, const std::vector<ddi::Span>& spans, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* brush_origin,
                   BYTE rop3) {
  if (HasBits(f)) {
    ddi::PaintSpans(f.so, spans, co, bo, brush_origin, rop3);
    return TRUE;
  }
  // Runs of rows with the same extent go to the driver as one rectangle.
  BOOL ok = TRUE;
  for (size_t i = 0; i < spans.size();) {
    size_t j = i + 1;
    while (j < spans.size() && spans[j].y == spans[j - 1].y + 1 && spans[j].x0 == spans[i].x0 && spans[j].x1 == spans[i].x1) ++j;
    RECTL r{spans[i].x0, spans[i].y, spans[i].x1, spans[j - 1].y + 1};
    ok = DispatchBitBlt(f, nullptr, nullptr, co, nullptr, &r, nullptr, nullptr, bo, brush_origin, rop3 * 0x101u) && ok;
    i = j;
  }
  return ok;
}

BOOL DispatchFillPath(Frame& f, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* brush_origin, MIX mix, FLONG options) {
  if (auto fill = Hooked<PFN_DrvFillPath>(f, HOOK_FILLPATH, INDEX_DrvFillPath)) {
    LogDdiCall("DrvFillPath", [&] { return DescribeClip(co) + " " + DescribeBrush(bo); });
    // A driver may decline a path (FALSE); GDI then fills it itself. DDI_ERROR is a failure.
    if (const BOOL done = fill(f.so, po, co, bo, brush_origin, mix, options); done != FALSE)
      return done == TRUE ? TRUE : FALSE;
  }
  LogDdiCall("EngFillPath", [&] { return DescribeClip(co) + " " + DescribeBrush(bo); });
  return DispatchSpans(f, ddi::FillSpans(po, options, ddi::EngineWindow(f.so, co)), co, bo, brush_origin, ddi::Rop3FromMix(mix));
}

BOOL DispatchStrokePath(Frame& f, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* brush_origin, LINEATTRS* la, MIX mix) {
  if (auto stroke = Hooked<PFN_DrvStrokePath>(f, HOOK_STROKEPATH, INDEX_DrvStrokePath)) {
    LogDdiCall("DrvStrokePath", [&] { return DescribeClip(co) + " " + DescribeBrush(bo); });
    if (const BOOL done = stroke(f.so, po, co, nullptr, bo, brush_origin, la, mix); done != FALSE)
      return done == TRUE ? TRUE : FALSE;
  }
  LogDdiCall("EngStrokePath", [&] { return DescribeClip(co) + " " + DescribeBrush(bo); });
  return DispatchSpans(f, ddi::StrokeSpans(po, *la, ddi::EngineWindow(f.so, co)), co, bo, brush_origin, ddi::Rop3FromMix(mix));
}

BOOL DispatchStrokeAndFillPath(Frame& f, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* stroke, LINEATTRS* la, BRUSHOBJ* fill,
                               POINTL* brush_origin, MIX mix, FLONG options) {
  if (auto both = Hooked<PFN_DrvStrokeAndFillPath>(f, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath)) {
    LogDdiCall("DrvStrokeAndFillPath", [&] { return DescribeClip(co) + " " + DescribeBrush(fill); });
    if (const BOOL done = both(f.so, po, co, nullptr, stroke, la, fill, brush_origin, mix, options); done != FALSE)
      return done == TRUE ? TRUE : FALSE;
  }
  return DispatchFillPath(f, po, co, fill, brush_origin, mix, options) &&
         DispatchStrokePath(f, po, co, stroke, brush_origin, la, mix);
}

}  // namespace winsim::gdi
