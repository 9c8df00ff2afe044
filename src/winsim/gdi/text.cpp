// Text of a DC: the selected font realised for the device, glyphs placed along the baseline
// by the font's advances (or the caller's), and drawn through DrvTextOut or the engine.
#include <cstring>
#include <numeric>

#include "ddi/text.h"
#include "gdi/dispatch.h"
#include "gdi/driver.h"
#include "gdi/font_object.h"
#include "gdi/frame.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::gdi {
namespace {

// The user interface measures and draws the same few fonts over and over, each time on a new
// DC: its realisations are kept per thread (a realisation caches glyphs as it draws, so it is
// not shared between threads). A printer's text is realised afresh for each call.
std::shared_ptr<FontObject> ScreenFont(const LOGFONTW& logical, LONG dpi) {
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

std::shared_ptr<FontObject> FontOf(DeviceContext& dc) {
  auto object = dc.Selected(OBJ_FONT);
  LOGFONTW logical = object ? object->font : LOGFONTW{};
  const LONG dpi = std::max(dc.device().DeviceCaps(LOGPIXELSY), 1);
  if (dc.device().DeviceCaps(TECHNOLOGY) == DT_RASDISPLAY) return ScreenFont(logical, dpi);
  return RealizeFont(logical, dpi);
}

struct Layout {
  std::vector<HGLYPH> glyphs;
  std::vector<LONG> advances;
  LONG width = 0;
};

Layout LayOut(FontObject& font, const char16_t* text, UINT count, bool glyph_indexes, const INT* dx) {
  Layout layout;
  for (UINT i = 0; i < count; ++i) {
    const HGLYPH hg = glyph_indexes ? text[i] : GlyphOf(font, text[i]);
    layout.glyphs.push_back(hg);
    layout.advances.push_back(dx ? dx[i] : GlyphAdvance(font, hg));
  }
  layout.width = std::accumulate(layout.advances.begin(), layout.advances.end(), LONG{0});
  return layout;
}

}  // namespace

BOOL DispatchTextOut(Frame& f, STROBJ* so, FONTOBJ* fo, CLIPOBJ* co, RECTL* opaque_rect, BRUSHOBJ* fore, BRUSHOBJ* opaque,
                     POINTL* origin, MIX mix) {
  if ((f.device->Hooks() & HOOK_TEXTOUT))
    if (auto text = reinterpret_cast<PFN_DrvTextOut>(reinterpret_cast<void (*)()>(f.device->Entry(INDEX_DrvTextOut)))) {
      LogDdiCall("DrvTextOut", DescribeClip(co) + " glyphs=" + std::to_string(so->cGlyphs) + (opaque_rect ? " opaque" : ""));
      if (text(f.so, so, fo, co, nullptr, opaque_rect, fore, opaque, origin, mix)) return TRUE;
      // A driver that declines text on its own surface has the engine draw it, as a path is.
      if (f.so->pvScan0) return FALSE;
    }
  LogDdiCall("EngTextOut", DescribeClip(co) + " glyphs=" + std::to_string(so->cGlyphs));
  if (f.so->pvScan0) return EngTextOut(f.so, so, fo, co, nullptr, opaque_rect, fore, opaque, origin, mix);
  BOOL ok = TRUE;
  if (opaque_rect) {
    std::vector<ddi::Span> box;
    for (LONG y = opaque_rect->top; y < opaque_rect->bottom; ++y) box.push_back(ddi::Span{y, opaque_rect->left, opaque_rect->right});
    ok = DispatchSpans(f, box, co, opaque, origin, 0xF0);
  }
  return DispatchSpans(f, ddi::GlyphSpans(so, fo), co, fore, origin, ddi::Rop3FromMix(mix)) && ok;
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
  auto font = FontOf(*dc);
  if (!font) {
    SetLastError(ERROR_NOT_SUPPORTED);  // a machine without fonts draws no text
    return FALSE;
  }
  const DcState state = dc->state;
  Layout layout = LayOut(*font, lpString, c, options & ETO_GLYPH_INDEX, lpDx);
  POINT at{x, y};
  if (state.text_align & TA_UPDATECP) at = state.position;
  // The reference point: left, right or centre; top, bottom or the baseline.
  LONG left = at.x;
  if ((state.text_align & TA_CENTER) == TA_CENTER)
    left -= layout.width / 2;
  else if (state.text_align & TA_RIGHT)
    left -= layout.width;
  LONG baseline = at.y + font->ascent;
  if ((state.text_align & TA_BASELINE) == TA_BASELINE)
    baseline = at.y;
  else if (state.text_align & TA_BOTTOM)
    baseline = at.y - font->descent;
  if (state.text_align & TA_UPDATECP) dc->state.position.x = (state.text_align & TA_RIGHT) ? left : left + layout.width;

  const RECTL box{left, baseline - font->ascent, left + layout.width, baseline + font->descent};
  std::optional<RECTL> opaque;
  if ((options & ETO_OPAQUE) && lprect) opaque = *lprect;
  else if (state.bk_mode == OPAQUE && c) opaque = box;
  std::optional<winsim::ddi::Region> clip = state.clip;
  if ((options & ETO_CLIPPED) && lprect) {
    const winsim::ddi::Region rect(*lprect);
    clip = clip ? winsim::ddi::Region::Combine(*clip, rect, RGN_AND) : rect;
  }
  std::u16string text(lpString ? lpString : u"", c);
  const bool default_placement = lpDx == nullptr;
  return dc->device().Draw([=](Frame& f) -> BOOL {
    winsim::ddi::StringObject string;
    string.text = text;
    LONG pen = left;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
      string.glyphs.push_back(GLYPHPOS{layout.glyphs[i], nullptr, POINTL{pen - f.origin.x, baseline - f.origin.y}});
      pen += layout.advances[i];
    }
    string.so.cGlyphs = static_cast<ULONG>(string.glyphs.size());
    string.so.flAccel = SO_HORIZONTAL | (default_placement ? SO_FLAG_DEFAULT_PLACEMENT : 0);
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
  auto font = FontOf(*dc);
  if (!font) return FALSE;
  *psizl = SIZE{LayOut(*font, lpString, static_cast<UINT>(c), false, nullptr).width, font->ascent + font->descent};
  return TRUE;
}

WINSIM_API BOOL WINAPI GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
  auto dc = FindDc(hdc);
  if (!dc || !lptm) return FALSE;
  auto font = FontOf(*dc);
  if (!font) return FALSE;
  const auto* ifi = FONTOBJ_pifi(&font->fo);
  TEXTMETRICW& tm = *lptm;
  tm = TEXTMETRICW{};
  tm.tmAscent = font->ascent;
  tm.tmDescent = font->descent;
  tm.tmHeight = font->ascent + font->descent;
  tm.tmInternalLeading = tm.tmHeight - font->em;
  tm.tmAveCharWidth = font->average_width;
  tm.tmMaxCharWidth = font->max_width;
  tm.tmWeight = ifi->usWinWeight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dc->device().DeviceCaps(LOGPIXELSY);
  tm.tmFirstChar = ifi->wcFirstChar;
  tm.tmLastChar = ifi->wcLastChar;
  tm.tmDefaultChar = ifi->wcDefaultChar;
  tm.tmBreakChar = ifi->wcBreakChar;
  tm.tmItalic = (ifi->fsSelection & FM_SEL_ITALIC) ? 1 : 0;
  // The pitch bit is set for a variable-pitch font; TrueType and vector bits for an outline font.
  tm.tmPitchAndFamily = static_cast<BYTE>(((ifi->jWinPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1) | 2 | 4 |
                                          (ifi->jWinPitchAndFamily & 0xF0));
  tm.tmCharSet = ifi->jWinCharSet;
  return TRUE;
}
