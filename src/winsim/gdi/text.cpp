// Text of a DC: the selected font realised for the device, glyphs placed along the baseline
// by the font's advances (or the caller's), and drawn through DrvTextOut or the engine.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <numeric>

#include "ddi/text.h"
#include "gdi/dispatch.h"
#include "gdi/driver.h"
#include "gdi/font_object.h"
#include "gdi/blit_geometry.h"
#include "gdi/dc_font.h"
#include "gdi/frame.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::gdi {
namespace {

// The user interface measures and draws the same few fonts over and over, each time on a new
// DC, and a printed page draws its text with a few fonts in many calls: realisations are kept
// per thread (a realisation caches glyphs as it draws, so it is not shared between threads), so
// one font at one size keeps one realisation, and with it the FONTOBJ's iUniq, as on Windows.
std::shared_ptr<FontObject> CachedFont(const LOGFONTW& logical, LONG dpi) {
  struct Entry {
    LOGFONTW logical;
    LONG dpi;
    std::shared_ptr<FontObject> font;
  };
  thread_local std::vector<Entry> cache;
  thread_local std::string listed;  // the machine's fonts the realisations were made from
  if (listed != CurrentProfile().fonts) {
    cache.clear();
    listed = CurrentProfile().fonts;
  }
  for (const Entry& e : cache)
    if (e.dpi == dpi && std::memcmp(&e.logical, &logical, sizeof logical) == 0) return e.font;
  auto font = RealizeFont(logical, dpi);
  if (!font) return nullptr;
  if (cache.size() >= 32) cache.erase(cache.begin());
  cache.push_back(Entry{logical, dpi, font});
  return font;
}

}  // namespace

std::shared_ptr<FontObject> DcFont(DeviceContext& dc) {
  auto object = dc.Selected(OBJ_FONT);
  LOGFONTW logical = object ? object->font : LOGFONTW{};
  const LONG dpi = std::max(dc.device().DeviceCaps(LOGPIXELSY), 1);
  return CachedFont(logical, dpi);
}

void FillTextMetrics(FontObject& font, LONG dpi, TEXTMETRICW* out) {
  const auto* ifi = FONTOBJ_pifi(&font.fo);
  TEXTMETRICW& tm = *out;
  tm = TEXTMETRICW{};
  tm.tmAscent = font.ascent;
  tm.tmDescent = font.descent;
  tm.tmHeight = font.ascent + font.descent;
  tm.tmInternalLeading = tm.tmHeight - font.em;
  tm.tmAveCharWidth = font.average_width;
  tm.tmMaxCharWidth = font.max_width;
  tm.tmWeight = ifi->usWinWeight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpi;
  tm.tmFirstChar = ifi->wcFirstChar;
  tm.tmLastChar = ifi->wcLastChar;
  tm.tmDefaultChar = ifi->wcDefaultChar;
  tm.tmBreakChar = ifi->wcBreakChar;
  tm.tmItalic = (ifi->fsSelection & FM_SEL_ITALIC) ? 1 : 0;
  // The pitch bit is set for a variable-pitch font; TrueType and vector bits for an outline font.
  tm.tmPitchAndFamily = static_cast<BYTE>(((ifi->jWinPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1) | 2 | 4 |
                                          (ifi->jWinPitchAndFamily & 0xF0));
  tm.tmCharSet = ifi->jWinCharSet;
}

namespace {

struct Layout {
  std::vector<HGLYPH> glyphs;
  std::vector<LONG> advances;
  std::int64_t width = 0;  // the caller's spacing may add up beyond 32 bits
};

// One glyph and one advance per character: a surrogate pair is one character, and its advance
// from the caller's spacing is that of both its code units. A lone surrogate is a character of
// its own (the font's missing glyph).
Layout LayOut(FontObject& font, const char16_t* text, UINT count, bool glyph_indexes, const INT* dx) {
  Layout layout;
  for (UINT i = 0; i < count; ++i) {
    char32_t c = text[i];
    std::int64_t advance = dx ? dx[i] : 0;
    if (!glyph_indexes && c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      if (dx) advance += dx[i];
    }
    const HGLYPH hg = glyph_indexes ? c : GlyphOf(font, c);
    layout.glyphs.push_back(hg);
    layout.advances.push_back(dx ? static_cast<LONG>(std::clamp<std::int64_t>(advance, INT32_MIN, INT32_MAX))
                                 : GlyphAdvance(font, hg));
  }
  layout.width = std::accumulate(layout.advances.begin(), layout.advances.end(), std::int64_t{0});
  return layout;
}

// A text box far outside the device space is kept at its edge, as every drawing coordinate is.
RECTL ClampedRect(const RECTL& r) {
  return RECTL{ClampDevice(r.left), ClampDevice(r.top), ClampDevice(r.right), ClampDevice(r.bottom)};
}

}  // namespace

BOOL DispatchTextOut(Frame& f, STROBJ* so, FONTOBJ* fo, CLIPOBJ* co, RECTL* opaque_rect, BRUSHOBJ* fore, BRUSHOBJ* opaque,
                     POINTL* origin, MIX mix) {
  if ((f.device->Hooks() & HOOK_TEXTOUT))
    if (auto text = reinterpret_cast<PFN_DrvTextOut>(reinterpret_cast<void (*)()>(f.device->Entry(INDEX_DrvTextOut)))) {
      LogDdiCall("DrvTextOut", [&] {
        return DescribeClip(co) + " glyphs=" + std::to_string(so->cGlyphs) + (opaque_rect ? " opaque" : "");
      });
      if (text(f.so, so, fo, co, nullptr, opaque_rect, fore, opaque, origin, mix)) return TRUE;
      // A driver that declines text on its own surface has the engine draw it, as a path is.
      if (f.so->pvScan0) return FALSE;
    }
  LogDdiCall("EngTextOut", [&] { return DescribeClip(co) + " glyphs=" + std::to_string(so->cGlyphs); });
  if (f.so->pvScan0) return EngTextOut(f.so, so, fo, co, nullptr, opaque_rect, fore, opaque, origin, mix);
  BOOL ok = TRUE;
  if (opaque_rect) {
    // Only the rows of the surface are filled, however far the rectangle reaches.
    const LONG top = std::max<LONG>(opaque_rect->top, 0), bottom = std::min(opaque_rect->bottom, f.so->sizlBitmap.cy);
    const LONG left = std::max<LONG>(opaque_rect->left, 0), right = std::min(opaque_rect->right, f.so->sizlBitmap.cx);
    std::vector<ddi::Span> box;
    for (LONG y = top; y < bottom && left < right; ++y) box.push_back(ddi::Span{y, left, right});
    ok = DispatchSpans(f, box, co, opaque, origin, 0xF0);
  }
  return DispatchSpans(f, ddi::GlyphSpans(so, fo, ddi::EngineWindow(f.so, co)), co, fore, origin, ddi::Rop3FromMix(mix)) && ok;
}

}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                                   const INT* lpDx) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if ((c && !lpString) || c > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto font = DcFont(*dc);
  if (!font) {
    SetLastError(ERROR_NOT_SUPPORTED);  // a machine without fonts draws no text
    return FALSE;
  }
  const DcState state = dc->state;
  Layout layout = LayOut(*font, lpString, c, options & ETO_GLYPH_INDEX, lpDx);
  POINT at{x, y};
  if (state.text_align & TA_UPDATECP) at = state.position;
  // The reference point: left, right or centre; top, bottom or the baseline; measured along the
  // baseline's direction, which an escapement turns counter-clockwise.
  const double cos_a = font->cos_angle, sin_a = font->sin_angle;
  double along = 0, down = font->ascent;
  if ((state.text_align & TA_CENTER) == TA_CENTER)
    along = -layout.width / 2;
  else if (state.text_align & TA_RIGHT)
    along = -layout.width;
  if ((state.text_align & TA_BASELINE) == TA_BASELINE)
    down = 0;
  else if (state.text_align & TA_BOTTOM)
    down = -font->descent;
  // A point `u` along the baseline from its start and `v` below it, kept inside the device
  // space: text placed at the ends of the coordinate range is drawn (or left out) there.
  const double start_x = at.x + along * cos_a + down * sin_a, start_y = at.y - along * sin_a + down * cos_a;
  auto point = [=](double u, double v) {
    auto clamp = [](double value) {
      return ClampDevice(static_cast<std::int64_t>(std::clamp(std::round(value), -1e12, 1e12)));
    };
    return POINTL{clamp(start_x + u * cos_a + v * sin_a), clamp(start_y - u * sin_a + v * cos_a)};
  };
  const double width = static_cast<double>(layout.width);
  if (state.text_align & TA_UPDATECP) {
    const POINTL end = point((state.text_align & TA_RIGHT) ? 0 : width, 0);
    dc->state.position.x = end.x;
  }
  RECTL box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const POINTL& corner :
       {point(0, -font->ascent), point(width, -font->ascent), point(0, font->descent), point(width, font->descent)}) {
    box.left = std::min(box.left, corner.x);
    box.top = std::min(box.top, corner.y);
    box.right = std::max(box.right, corner.x);
    box.bottom = std::max(box.bottom, corner.y);
  }
  const bool turned = font->sin_angle != 0 || font->cos_angle != 1;
  std::optional<RECTL> opaque;
  if ((options & ETO_OPAQUE) && lprect) opaque = ClampedRect(*lprect);
  else if (state.bk_mode == OPAQUE && c) opaque = box;
  std::optional<winsim::ddi::Region> clip = state.clip;
  if ((options & ETO_CLIPPED) && lprect) {
    const winsim::ddi::Region rect(*lprect);
    clip = clip ? winsim::ddi::Region::Combine(*clip, rect, RGN_AND) : rect;
  }
  std::u16string text(lpString ? lpString : u"", c);
  const bool default_placement = lpDx == nullptr;
  const bool glyph_indexes = (options & ETO_GLYPH_INDEX) != 0;
  return dc->device().Draw([=](Frame& f) -> BOOL {
    winsim::ddi::StringObject string;
    string.text = text;
    double pen = 0;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
      const POINTL at_pen = point(pen, 0);
      string.glyphs.push_back(GLYPHPOS{layout.glyphs[i], nullptr,
                                       POINTL{ClampDevice(std::int64_t{at_pen.x} - f.origin.x),
                                              ClampDevice(std::int64_t{at_pen.y} - f.origin.y)}});
      pen += layout.advances[i];
    }
    string.so.cGlyphs = static_cast<ULONG>(string.glyphs.size());
    string.so.flAccel = (turned ? 0 : SO_HORIZONTAL) | (default_placement ? SO_FLAG_DEFAULT_PLACEMENT : 0) |
                        (glyph_indexes ? SO_GLYPHINDEX_TEXTOUT : 0);
    string.so.rclBkGround = ToSurface(f, box);
    string.so.pgp = string.glyphs.data();
    string.so.pwszOrg = string.text.data();
    auto co = FrameClip(f, clip);
    winsim::ddi::LogicalBrush fore_brush, back_brush;
    fore_brush.color = state.text_color;
    back_brush.color = state.bk_color;
    auto fore = winsim::ddi::MakeBrush(fore_brush, f.so);
    auto back = winsim::ddi::MakeBrush(back_brush, f.so);
    RECTL opaque_rect = opaque ? ToSurface(f, *opaque) : RECTL{};
    POINTL origin{-f.origin.x, -f.origin.y};
    return DispatchTextOut(f, &string.so, &font->fo, &co->co, opaque ? &opaque_rect : nullptr, &fore->bo, &back->bo, &origin,
                           MixOf(R2_COPYPEN));
  });
}

WINSIM_API BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

WINSIM_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
  auto dc = FindDc(hdc);
  if (!dc || !psizl || c < 0 || (c && !lpString)) return FALSE;
  auto font = DcFont(*dc);
  if (!font) return FALSE;
  const std::int64_t width = LayOut(*font, lpString, static_cast<UINT>(c), false, nullptr).width;
  *psizl = SIZE{static_cast<LONG>(std::min<std::int64_t>(width, INT32_MAX)), font->ascent + font->descent};
  return TRUE;
}

WINSIM_API BOOL WINAPI GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
  auto dc = FindDc(hdc);
  if (!dc || !lptm) return FALSE;
  auto font = DcFont(*dc);
  if (!font) return FALSE;
  FillTextMetrics(*font, dc->device().DeviceCaps(LOGPIXELSY), lptm);
  return TRUE;
}
