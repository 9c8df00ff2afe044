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

void ApplyRop3Span(BYTE rop3, const ULONG* p, const ULONG* s, ULONG* d, size_t count, ULONG mask) {
  // The ROPs drawing uses most as plain loops the compiler can vectorise; any other through
  // its truth table, pixel by pixel.
  auto each = [&](auto op) {
    for (size_t i = 0; i < count; ++i) d[i] = op(i) & mask;
  };
  // An operand the caller did not give counts as zero, as in the pixel path.
  if ((!s && RopUsesSource(rop3)) || (!p && RopUsesPattern(rop3))) {
    each([&](size_t i) { return ApplyRop3(rop3, p ? p[i] : 0, s ? s[i] : 0, d[i]); });
    return;
  }
  switch (rop3) {
    case 0x00: each([](size_t) { return 0u; }); return;
    case 0xFF: each([](size_t) { return ~0u; }); return;
    case 0xAA: each([&](size_t i) { return d[i]; }); return;
    case 0x55: each([&](size_t i) { return ~d[i]; }); return;
    case 0xCC: each([&](size_t i) { return s[i]; }); return;
    case 0x33: each([&](size_t i) { return ~s[i]; }); return;
    case 0xF0: each([&](size_t i) { return p[i]; }); return;
    case 0x0F: each([&](size_t i) { return ~p[i]; }); return;
    case 0x88: each([&](size_t i) { return s[i] & d[i]; }); return;
    case 0xEE: each([&](size_t i) { return s[i] | d[i]; }); return;
    case 0x66: each([&](size_t i) { return s[i] ^ d[i]; }); return;
    case 0x44: each([&](size_t i) { return s[i] & ~d[i]; }); return;
    case 0x22: each([&](size_t i) { return ~s[i] & d[i]; }); return;
    case 0x11: each([&](size_t i) { return ~(s[i] | d[i]); }); return;
    case 0xBB: each([&](size_t i) { return ~s[i] | d[i]; }); return;
    case 0xC0: each([&](size_t i) { return p[i] & s[i]; }); return;
    case 0xA0: each([&](size_t i) { return p[i] & d[i]; }); return;
    case 0xFA: each([&](size_t i) { return p[i] | d[i]; }); return;
    case 0x5A: each([&](size_t i) { return p[i] ^ d[i]; }); return;
    case 0xE2: each([&](size_t i) { return (s[i] & p[i]) | (~s[i] & d[i]); }); return;
    case 0xB8: each([&](size_t i) { return ((d[i] ^ p[i]) & s[i]) ^ p[i]; }); return;
    default:
      each([&](size_t i) { return ApplyRop3(rop3, p ? p[i] : 0, s ? s[i] : 0, d[i]); });
      return;
  }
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
  const bool reads = RopUsesDestination(rop3);
  std::vector<ULONG> pattern, pixels;
  for (const Span& span : spans)
    for (const RECTL& r : clip) {
      if (span.y < r.top || span.y >= r.bottom) continue;
      const LONG x0 = std::max(span.x0, r.left), x1 = std::min(span.x1, r.right);
      if (plain) {
        FillPixels(so, x0, x1, span.y, colour);
        continue;
      }
      if (x0 >= x1) continue;
      // The run's pattern and target pixels are read at once, combined, and written back at once.
      const size_t n = static_cast<size_t>(x1 - x0);
      pattern.resize(n);
      pixels.resize(n);
      brush.Row(x0, span.y, pattern.data(), n);
      if (reads) ReadPixels(so, x0, span.y, pixels.data(), n);
      ApplyRop3Span(rop3, pattern.data(), nullptr, pixels.data(), n, mask);
      WritePixels(so, x0, span.y, pixels.data(), n);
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
    if (copy_width > 0 && target.bottom > target.top) {
      copy.resize(static_cast<size_t>(copy_width) * static_cast<size_t>(target.bottom - target.top));
      for (LONG y = target.top; y < target.bottom; ++y)
        ReadPixels(psoSrc, static_cast<LONG>(target.left + sdx), static_cast<LONG>(y + sdy),
                   &copy[static_cast<size_t>(y - target.top) * static_cast<size_t>(copy_width)], static_cast<size_t>(copy_width));
    }
  }
  // The translation is resolved once; each row's source, pattern and target pixels are read as
  // runs, combined by the ROP as a run and written back as one.
  const Translator translate(pxlo);
  const bool uses_pattern = RopUsesPattern(fore) || RopUsesPattern(back);
  const bool reads_target = RopUsesDestination(fore) || RopUsesDestination(back);
  std::vector<ULONG> row, pattern, pixels, other, choice;
  for (const RECTL& r : rects) {
    if (r.left >= r.right) continue;
    const size_t n = static_cast<size_t>(r.right - r.left);
    row.resize(n);
    pattern.resize(n);
    pixels.resize(n);
    for (LONG y = r.top; y < r.bottom; ++y) {
      if (needs_source) {
        if (copy.empty())
          ReadPixels(psoSrc, static_cast<LONG>(r.left + sdx), static_cast<LONG>(y + sdy), row.data(), n);
        else
          std::memcpy(row.data(), &copy[static_cast<size_t>((y - target.top) * copy_width + (r.left - target.left))],
                      n * sizeof(ULONG));
        translate.Span(row.data(), n);
      }
      if (uses_pattern) brush.Row(r.left, y, pattern.data(), n);
      if (reads_target) ReadPixels(psoTrg, r.left, y, pixels.data(), n);
      if (!needs_mask) {
        ApplyRop3Span(fore, pattern.data(), row.data(), pixels.data(), n, mask);
      } else {
        // Both ROPs over the run; the mask picks one of them for each pixel.
        other = pixels;
        ApplyRop3Span(fore, pattern.data(), row.data(), pixels.data(), n, mask);
        ApplyRop3Span(back, pattern.data(), row.data(), other.data(), n, mask);
        choice.resize(n);
        ReadPixels(psoMask, static_cast<LONG>(r.left + mdx), static_cast<LONG>(y + mdy), choice.data(), n);
        for (size_t i = 0; i < n; ++i)
          if (!choice[i]) pixels[i] = other[i];
      }
      WritePixels(psoTrg, r.left, y, pixels.data(), n);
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
