// The font entries of the DDI table for the printer's own fonts: their metrics, glyph sets and
// kerning pairs, glyph data and extents, and advance widths, all in the font's transform.
#include <cmath>
#include <cstring>

#include "entry/gr_entries.h"
#include "fonts/device_fonts.h"
#include "pdev/pdev.h"
#include "text/text_math.h"

namespace zema::gr {
namespace {

// FD_ERROR as the signed value that DrvQueryFontData returns on failure.
constexpr LONG kFdError = -1;

// The font of the instance's table that a FONTOBJ names, or null (ERROR_INVALID_PARAMETER).
const std::uint8_t* FontOf(Pdev* pdev, FONTOBJ* font) {
  // The instance is validated before device_fonts is read; DevFontGetDescriptor copes with a null
  // table and with an iFace outside 1 to 4.
  const std::uint8_t* d = PdevIsValid(pdev) && font ? DevFontGetDescriptor(pdev->device_fonts, font->iFace) : nullptr;
  if (!d) SetLastError(ERROR_INVALID_PARAMETER);
  return d;
}

// With XF_LTOFX the result is in 28.4 device units, with XF_LTOL in whole ones; callers must not
// mix the two.
POINTL Apply(XFORMOBJ* xform, ULONG mode, LONG x, LONG y) {
  POINTL in{x, y}, out{0, 0};
  XFORMOBJ_bApplyXform(xform, mode, 1, &in, &out);
  return out;
}

std::int32_t Length(const POINTL& p) { return MathHypot(p.x, p.y); }

// 28.4 rounded to whole pixels.
FIX Round(std::int64_t v) { return static_cast<FIX>((v + 8) & ~std::int64_t{15}); }

// The length of (0, value) in 28.4, with the sign of the value.
FIX VerticalFix(XFORMOBJ* xform, std::int32_t value) {
  // Rounding happens on the positive length, so both signs round alike: 24 sixteenths become 32
  // and -24 become -32, whereas Round(-24) would give -16.
  const FIX length = Round(Length(Apply(xform, XF_LTOFX, 0, value)));
  return value < 0 ? -length : length;
}

}  // namespace

ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

// The result points into the instance's copy of the descriptor. Nothing is allocated for the
// caller, so id is 0 and the pointer lasts only as long as the font table.
PVOID APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG face, ULONG_PTR* id) {
  if (id) *id = 0;
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  const std::uint8_t* d = PdevIsValid(pdev) ? DevFontGetDescriptor(pdev->device_fonts, face) : nullptr;
  if (!d) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return const_cast<IFIMETRICS*>(DevFontMetrics(d));
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id) *id = 0;
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (PdevIsValid(pdev) && pdev->device_fonts) {
    // No kerning pairs: the list is its all-zero end entry.
    static FD_KERNINGPAIR no_pairs[1] = {};
    // Answered without looking at face, since the empty list is the same for each font.
    if (mode == QFT_KERNPAIRS) return no_pairs;
    // The first request for a code set loads it from the resources. A null from here leaves the
    // last error as it was, unlike the fall-through below.
    if (mode == QFT_GLYPHSET) return DevFontGetGlyphSet(pdev, pdev->device_fonts, face);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID out,
                               ULONG size) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  const std::uint8_t* d = FontOf(pdev, font);
  if (!d) return kFdError;
  const IFIMETRICS* ifi = DevFontMetrics(d);
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  const LONG box_top = ifi->rclFontBox.top, box_bottom = ifi->rclFontBox.bottom;
  if (mode == QFD_GLYPHANDBITMAP) {
    // The return value is the size of the glyph bitmap. This mode supplies metrics only, so it
    // returns 0 and ignores out and size.
    if (!data) return 0;
    const std::int64_t w = DevFontWidth(d, glyph);
    // The scale is measured once over 4096 font units and then applied to the width. If 4096 units
    // span 1536 sixteenths of a pixel, a width of 500 gives 500 * 1536 / 4096 = 187, which Round
    // turns into 192, or 12 pixels.
    const POINTL unit = Apply(xform, XF_LTOFX, 4096, 0);
    const std::int64_t e = Length(unit);
    // Clearing first leaves the members not set below, such as the glyph-bits pointer, at zero.
    std::memset(data, 0, sizeof *data);
    data->hg = glyph;
    data->fxInkBottom = VerticalFix(xform, box_bottom);
    data->fxInkTop = VerticalFix(xform, box_top);
    data->fxD = Round(w * e / 4096);
    data->fxA = 0;
    data->fxAB = data->fxD;
    // ptqD is in 28.36, so a 28.4 value moves up by 32 bits. It carries the advance as a vector, x
    // and y rounded separately, where fxD holds only its length.
    data->ptqD.x.QuadPart = static_cast<LONGLONG>(Round(unit.x * w / 4096)) << 32;
    data->ptqD.y.QuadPart = static_cast<LONGLONG>(Round(unit.y * w / 4096)) << 32;
    return 0;
  }
  if (mode == QFD_MAXEXTENTS) {
    // A null buffer asks for the size needed.
    if (!out) return sizeof(FD_DEVICEMETRICS);
    if (size < sizeof(FD_DEVICEMETRICS)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return kFdError;
    }
    // Built in a zeroed local and copied out whole, so members not set here reach the caller as
    // zero.
    FD_DEVICEMETRICS m{};
    const POINTL base = Apply(xform, XF_LTOL, 1000, 0), side = Apply(xform, XF_LTOL, 0, -1000);
    // Dividing by the length makes a unit vector: (60, 80) has length 100 and becomes (0.6, 0.8).
    // The floor of 1 prevents a division by zero when the transform shrinks 1000 units to nothing.
    const float base_length = static_cast<float>(std::max(Length(base), 1));
    const float side_length = static_cast<float>(std::max(Length(side), 1));
    m.pteBase = POINTE{base.x / base_length, base.y / base_length};
    m.pteSide = POINTE{side.x / side_length, side.y / side_length};
    m.cxMax = static_cast<ULONG>(Length(Apply(xform, XF_LTOL, ifi->fwdMaxCharInc, 0)));
    // A nonzero lD announces one advance shared by all glyphs; 0 says that widths vary.
    m.lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(m.cxMax) : 0;
    m.fxMaxAscender = Round(Length(Apply(xform, XF_LTOFX, 0, box_top)));
    FIX descender = Round(Length(Apply(xform, XF_LTOFX, 0, std::abs(box_bottom))));
    if ((ifi->jWinPitchAndFamily & 1) && !(ifi->flInfo & 0x10000000))
      descender = std::max<FIX>(0, descender - std::max<LONG>(0, box_top - box_bottom - 1000));
    m.fxMaxDescender = descender;
    // The two positions are negated before the transform, so -100 goes in as (0, 100); the
    // thickness keeps its sign.
    m.ptlUnderline1 = Apply(xform, XF_LTOL, 0, -ifi->fwdUnderscorePosition);
    m.ptlStrikeOut = Apply(xform, XF_LTOL, 0, -ifi->fwdStrikeoutPosition);
    m.ptlULThickness = Apply(xform, XF_LTOL, 0, ifi->fwdUnderscoreSize);
    m.ptlSOThickness = m.ptlULThickness;
    std::memcpy(out, &m, sizeof m);
    return sizeof(FD_DEVICEMETRICS);
  }
  return kFdError;
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                    ULONG count) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty request succeeds before the font or either array is checked.
  if (count == 0) return TRUE;
  const std::uint8_t* d = FontOf(pdev, font);
  if (!d || !glyphs || !widths) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t e = Length(Apply(FONTOBJ_pxoGetXform(font), XF_LTOFX, 4096, 0));
  auto* out = static_cast<USHORT*>(widths);
  // The same scaling and rounding as fxD in DrvQueryFontData; change both together, or a glyph's
  // advance would differ between the two entries. With e = 1536, a width of 1000 gives 375 and is
  // stored as 368, or 23 pixels.
  for (ULONG i = 0; i < count; ++i)
    out[i] = static_cast<USHORT>((DevFontWidth(d, glyphs[i]) * e / 4096 + 8) & ~std::int64_t{15});
  return TRUE;
}

}  // namespace zema::gr
