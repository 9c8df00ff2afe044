// String object services and the engine's text: glyph bitmaps painted with the foreground brush
// over the opaque rectangle.
#include "ddi/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ddi/path.h"
#include "winsim/errors.h"

namespace winsim::ddi {

namespace {

// How far from its origin a glyph bitmap of the font may reach, in pixels: twice the radius of
// the font's box at the device size (turned any way the escapement turns it), which leaves room
// for the rounding of its rendering. Infinite when the font gives no box or transform.
double GlyphReach(FONTOBJ* fo) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
  XFORML m{};
  if (!ifi || !xo || XFORMOBJ_iGetXform(xo, &m) == DDI_ERROR) return HUGE_VAL;
  const RECTL& box = ifi->rclFontBox;
  const double x = std::max(std::abs(static_cast<double>(box.left)), std::abs(static_cast<double>(box.right)));
  const double y = std::max(std::abs(static_cast<double>(box.top)), std::abs(static_cast<double>(box.bottom)));
  const double scale = std::max(std::hypot(double{m.eM11}, double{m.eM12}), std::hypot(double{m.eM21}, double{m.eM22}));
  const double reach = 2 * std::hypot(x, y) * scale + 4;
  return std::isfinite(reach) && reach > 0 ? reach : HUGE_VAL;
}

}  // namespace

std::vector<Span> GlyphSpans(STROBJ* so, FONTOBJ* fo, const RECTL& window) {
  std::vector<Span> spans;
  if (window.left >= window.right || window.top >= window.bottom) return spans;
  const double reach = GlyphReach(fo);
  STROBJ_vEnumStart(so);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    more = STROBJ_bEnum(so, &count, &glyphs);
    for (ULONG i = 0; i < count && glyphs; ++i) {
      // Positions are taken in 64 bits: a string object of a driver's own may place its
      // glyphs anywhere in the 32-bit range.
      const std::int64_t gx = glyphs[i].ptl.x, gy = glyphs[i].ptl.y;
      if (gx + reach < window.left || gx - reach > window.right || gy + reach < window.top || gy - reach > window.bottom)
        continue;
      HGLYPH hg = glyphs[i].hg;
      void* data = nullptr;
      if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &hg, &data) != 1 || !data) continue;
      const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
      if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) continue;
      const std::int64_t left = gx + gb->ptlOrigin.x, top = gy + gb->ptlOrigin.y;
      // Only the bitmap's rows and columns inside the window are scanned.
      const LONG x_first = static_cast<LONG>(std::clamp<std::int64_t>(window.left - left, 0, gb->sizlBitmap.cx));
      const LONG x_end = static_cast<LONG>(std::clamp<std::int64_t>(window.right - left, 0, gb->sizlBitmap.cx));
      const LONG y_first = static_cast<LONG>(std::clamp<std::int64_t>(window.top - top, 0, gb->sizlBitmap.cy));
      const LONG y_end = static_cast<LONG>(std::clamp<std::int64_t>(window.bottom - top, 0, gb->sizlBitmap.cy));
      const LONG stride = (gb->sizlBitmap.cx + 7) / 8;
      const BYTE* bits = reinterpret_cast<const BYTE*>(gb) + offsetof(GLYPHBITS, aj);
      auto set = [&](LONG x, LONG y) { return (bits[y * stride + x / 8] & (0x80 >> (x & 7))) != 0; };
      for (LONG y = y_first; y < y_end; ++y)
        for (LONG x = x_first; x < x_end;) {
          if (!set(x, y)) {
            ++x;
            continue;
          }
          const LONG start = x;
          while (x < x_end && set(x, y)) ++x;
          spans.push_back(Span{static_cast<LONG>(top + y), static_cast<LONG>(left + start), static_cast<LONG>(left + x)});
        }
    }
  } while (more);
  return spans;
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API void APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
  if (IsLive(pstro, kStringTag)) reinterpret_cast<StringObject*>(pstro)->enumerated = false;
}

WINSIM_API BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (!pc || !ppgpos) return DDI_ERROR;
  if (!IsLive(pstro, kStringTag)) {
    // A string object of someone else's: all its glyphs are in pgp.
    *pc = pstro ? pstro->cGlyphs : 0;
    *ppgpos = pstro ? pstro->pgp : nullptr;
    return FALSE;
  }
  auto* string = reinterpret_cast<StringObject*>(pstro);
  // All glyphs come in one batch; a second call in the same enumeration finds none.
  *pc = string->enumerated ? 0 : static_cast<ULONG>(string->glyphs.size());
  *ppgpos = string->glyphs.data();
  string->enumerated = true;
  return FALSE;
}

WINSIM_API BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL*, RECTL* prclOpaque,
                                    BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (!pso || !pso->pvScan0 || !pstro || !pfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (prclOpaque && pboOpaque) {
    // Only the surface's rows are filled, however far the rectangle reaches.
    const LONG top = std::max<LONG>(prclOpaque->top, 0), bottom = std::min(prclOpaque->bottom, pso->sizlBitmap.cy);
    const LONG left = std::max<LONG>(prclOpaque->left, 0), right = std::min(prclOpaque->right, pso->sizlBitmap.cx);
    std::vector<Span> box;
    for (LONG y = top; y < bottom && left < right; ++y) box.push_back(Span{y, left, right});
    PaintSpans(pso, box, pco, pboOpaque, pptlOrg, 0xF0);
  }
  PaintSpans(pso, GlyphSpans(pstro, pfo, EngineWindow(pso, pco)), pco, pboFore, pptlOrg, Rop3FromMix(mix ? mix : R2_COPYPEN));
  return TRUE;
}
