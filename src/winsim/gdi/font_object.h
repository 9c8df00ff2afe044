// A font realised at one size for one device: the FONTOBJ a driver sees, with the face's
// IFIMETRICS, its glyph set, its notional-to-device transform, and glyph bitmaps and outlines
// made on demand from the font's own tables.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ddi/path.h"
#include "ddi/xform.h"
#include "gdi/font_face.h"

namespace winsim::gdi {

inline constexpr ULONG kFontTag = 0x544E4F46;  // 'FONT'

struct GlyphEntry {
  GLYPHDATA data{};
  std::vector<BYTE> bits;  // GLYPHBITS
  std::unique_ptr<ddi::PathObject> path;
};

struct FontObject {
  FONTOBJ fo{};
  ddi::LiveMark live{this, kFontTag};
  std::shared_ptr<FontFace> face;
  LONG em = 0;       // pixels per em
  LONG ascent = 0;   // pixels above the baseline
  LONG descent = 0;  // pixels below it
  LONG average_width = 0;
  LONG max_width = 0;
  // The escapement: the baseline turned counter-clockwise on the page.
  double cos_angle = 1;
  double sin_angle = 0;
  LOGFONTW logical{};
  std::vector<BYTE> ifi;
  std::vector<BYTE> glyphset;
  ddi::XformObject xform;
  std::map<HGLYPH, GlyphEntry> bitmaps;
  std::map<HGLYPH, GlyphEntry> outlines;
  std::map<HGLYPH, GlyphEntry> metrics;
};

// The font for a logical font on a device of the given resolution, or null when the machine
// has no fonts.
WINSIM_API std::shared_ptr<FontObject> RealizeFont(const LOGFONTW& font, LONG dpi);

// The glyph of a character (a Unicode code point, so one beyond the 16-bit plane too).
WINSIM_API HGLYPH GlyphOf(FontObject& font, char32_t c);
// The advance of a glyph in whole pixels.
WINSIM_API LONG GlyphAdvance(FontObject& font, HGLYPH glyph);
// Kerning pairs of the font's 'kern' table, in font units.
WINSIM_API std::vector<FD_KERNINGPAIR> KerningPairs(FontObject& font);

}  // namespace winsim::gdi
