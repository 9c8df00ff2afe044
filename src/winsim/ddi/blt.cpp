// Block transfers: EngBitBlt with every ROP3 (and ROP4 through a mask), EngCopyBits, EngPaint,
// EngEraseSurface and the span painter that the fills, strokes and glyphs share. All of them
// work on raw pixel values of the target's format: sources go through the translation object,
// brushes come realised in the target's values.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ddi/engine.h"
#include "ddi/xlate.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

bool Drawable(const SURFOBJ* so) { return so && so->pvScan0 && BitsPerPixel(so->iBitmapFormat) != 0; }

RECTL SurfaceBounds(const SURFOBJ* so) { return RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy}; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The bounds of a surface seen from the target, whose pixel (x, y) reads its pixel (x + dx, y + dy);
// cut to the 32-bit range.
RECTL Shifted(const SURFOBJ* so, std::int64_t dx, std::int64_t dy) {
  auto cut = [](std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
  };
  return RECTL{cut(-dx), cut(-dy), cut(so->sizlBitmap.cx - dx), cut(so->sizlBitmap.cy - dy)};
}

}  // namespace

BYTE Rop3FromRop2(ULONG rop2) {
  const ULONG table = (rop2 - 1) & 0x0F;  // truth table over (pattern, destination)
  BYTE rop3 = 0;
  for (int minterm = 0; minterm < 8; ++minterm) {
    const int p = minterm >> 2 & 1, d = minterm & 1;
    if (table >> (p << 1 | d) & 1) rop3 |= static_cast<BYTE>(1 << minterm);
  }
  return rop3;
}

void PaintSpans(SURFOBJ* so, const std::vector<Span>& spans, CLIPOBJ* co, BRUSHOBJ* bo, const POINTL* brush_origin,
                BYTE rop3) {
  if (!Drawable(so)) return;
  const ULONG mask = PixelMask(so->iBitmapFormat);
  const BrushSource brush(bo, so, brush_origin);
  const std::vector<RECTL> clip = ClipRects(co, SurfaceBounds(so));
  // Copying a solid colour needs no read of what is there.
  const bool plain = rop3 == 0xF0 && brush.solid();
  const ULONG colour = brush.At(0, 0) & mask;
  for (const Span& span : spans)
    for (const RECTL& r : clip) {
      if (span.y < r.top || span.y >= r.bottom) continue;
      if (plain) {
        FillPixels(so, std::max(span.x0, r.left), std::min(span.x1, r.right), span.y, colour);
        continue;
      }
      for (LONG x = std::max(span.x0, r.left); x < std::min(span.x1, r.right); ++x) {
        const ULONG d = ReadPixel(so, x, span.y);
        WritePixel(so, x, span.y, ApplyRop3(rop3, brush.At(x, span.y), 0, d) & mask);
      }
    }
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                   ROP4 rop4) {
  const BYTE fore = static_cast<BYTE>(rop4 & 0xFF), back = static_cast<BYTE>(rop4 >> 8 & 0xFF);
  const bool needs_source = RopUsesSource(fore) || RopUsesSource(back);
  const bool needs_mask = fore != back;
  if (!Drawable(psoTrg) || !prclTrg || (needs_source && (!Drawable(psoSrc) || !pptlSrc)) ||
      (needs_mask && (!psoMask || psoMask->iBitmapFormat != BMF_1BPP || !psoMask->pvScan0))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL target{std::min(prclTrg->left, prclTrg->right), std::min(prclTrg->top, prclTrg->bottom),
               std::max(prclTrg->left, prclTrg->right), std::max(prclTrg->top, prclTrg->bottom)};
  const POINTL src_origin = pptlSrc ? *pptlSrc : POINTL{0, 0};
  const POINTL mask_origin = pptlMask ? *pptlMask : POINTL{0, 0};
  // The source rectangle must stay inside the source; the target shrinks with it. Offsets
  // between the surfaces are 64-bit: a source point and a target far apart must not wrap.
  const std::int64_t sdx = std::int64_t{src_origin.x} - prclTrg->left, sdy = std::int64_t{src_origin.y} - prclTrg->top;
  const std::int64_t mdx = std::int64_t{mask_origin.x} - prclTrg->left, mdy = std::int64_t{mask_origin.y} - prclTrg->top;
  if (needs_source) target = Intersect(target, Shifted(psoSrc, sdx, sdy));
  if (needs_mask) target = Intersect(target, Shifted(psoMask, mdx, mdy));
  const ULONG mask = PixelMask(psoTrg->iBitmapFormat);
  const BrushSource brush(pbo, psoTrg, pptlBrush);
  const std::vector<RECTL> rects = ClipRects(pco, Intersect(target, RECTL{0, 0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy}));
  // A plain copy between bitmaps of one whole-byte format moves rows as they are.
  const ULONG bits = BitsPerPixel(psoTrg->iBitmapFormat);
  if (fore == 0xCC && !needs_mask && psoSrc->pvScan0 != psoTrg->pvScan0 && psoSrc->iBitmapFormat == psoTrg->iBitmapFormat &&
      bits % 8 == 0 &&
      (!pxlo || (pxlo->flXlate & XO_TRIVIAL))) {
    const size_t bytes = bits / 8;
    for (const RECTL& r : rects)
      for (LONG y = r.top; y < r.bottom; ++y) {
        const LONG sy = static_cast<LONG>(y + sdy), sx = static_cast<LONG>(r.left + sdx);
        std::memmove(static_cast<BYTE*>(psoTrg->pvScan0) + static_cast<LONG_PTR>(y) * psoTrg->lDelta + r.left * bytes,
                     static_cast<const BYTE*>(psoSrc->pvScan0) + static_cast<LONG_PTR>(sy) * psoSrc->lDelta + sx * bytes,
                     static_cast<size_t>(r.right - r.left) * bytes);
      }
    return TRUE;
  }
  // A source that is the target itself is read before anything is written.
  std::vector<ULONG> copy;
  LONG copy_width = 0;
  if (needs_source && psoSrc->pvScan0 == psoTrg->pvScan0) {
    copy_width = target.right - target.left;
    for (LONG y = target.top; y < target.bottom; ++y)
      for (LONG x = target.left; x < target.right; ++x)
        copy.push_back(ReadPixel(psoSrc, static_cast<LONG>(x + sdx), static_cast<LONG>(y + sdy)));
  }
  // The translation is resolved once, and each row's source pixels are translated as one span.
  const Translator translate(pxlo);
  std::vector<ULONG> row;
  for (const RECTL& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y) {
      if (needs_source) {
        row.resize(static_cast<size_t>(r.right - r.left));
        for (LONG x = r.left; x < r.right; ++x)
          row[static_cast<size_t>(x - r.left)] =
              copy.empty() ? ReadPixel(psoSrc, static_cast<LONG>(x + sdx), static_cast<LONG>(y + sdy))
                           : copy[static_cast<size_t>((y - target.top) * copy_width + (x - target.left))];
        translate.Span(row.data(), row.size());
      }
      for (LONG x = r.left; x < r.right; ++x) {
        BYTE rop = fore;
        if (needs_mask)
          rop = ReadPixel(psoMask, static_cast<LONG>(x + mdx), static_cast<LONG>(y + mdy)) ? fore : back;
        const ULONG s = needs_source ? row[static_cast<size_t>(x - r.left)] : 0;
        const ULONG d = ReadPixel(psoTrg, x, y);
        WritePixel(psoTrg, x, y, ApplyRop3(rop, brush.At(x, y), s, d) & mask);
      }
    }
  return TRUE;
}

WINSIM_API BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                     POINTL* pptlSrc) {
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

WINSIM_API BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!pso || !pso->pvScan0 || !pco) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Span> spans;
  for (const RECTL& r : ClipRects(pco, RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy}))
    for (LONG y = r.top; y < r.bottom; ++y) spans.push_back(Span{y, r.left, r.right});
  PaintSpans(pso, spans, nullptr, pbo, pptlBrushOrg, Rop3FromMix(mix));
  return TRUE;
}
