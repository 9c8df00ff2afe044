// String object services and the engine's text: glyph bitmaps painted with the foreground brush
// over the opaque rectangle.
#include "ddi/text.h"

#include <algorithm>

#include "winsim/errors.h"

namespace winsim::ddi {

std::vector<Span> GlyphSpans(STROBJ* so, FONTOBJ* fo) {
  std::vector<Span> spans;
  STROBJ_vEnumStart(so);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    more = STROBJ_bEnum(so, &count, &glyphs);
    for (ULONG i = 0; i < count && glyphs; ++i) {
      HGLYPH hg = glyphs[i].hg;
      void* data = nullptr;
      if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &hg, &data) != 1 || !data) continue;
      const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
      if (!gb) continue;
      const LONG stride = (gb->sizlBitmap.cx + 7) / 8;
      const BYTE* bits = reinterpret_cast<const BYTE*>(gb) + offsetof(GLYPHBITS, aj);
      for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < gb->sizlBitmap.cx;) {
          if (!(bits[y * stride + x / 8] & (0x80 >> (x & 7)))) {
            ++x;
            continue;
          }
          const LONG start = x;
          while (x < gb->sizlBitmap.cx && (bits[y * stride + x / 8] & (0x80 >> (x & 7)))) ++x;
          const LONG px = glyphs[i].ptl.x + gb->ptlOrigin.x, py = glyphs[i].ptl.y + gb->ptlOrigin.y + y;
          spans.push_back(Span{py, px + start, px + x});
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
  PaintSpans(pso, GlyphSpans(pstro, pfo), pco, pboFore, pptlOrg, Rop3FromMix(mix ? mix : R2_COPYPEN));
  return TRUE;
}
