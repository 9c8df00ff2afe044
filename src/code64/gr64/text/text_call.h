// One DrvTextOut call as the text methods see it: the objects GDI passed, the font's metrics
// and transform, the em sizes and ascent in device pixels, and the font description filled for
// the records. The methods and their senders are declared here.
#pragma once

#include <cstdint>
#include <vector>

#include "text/font_desc.h"
#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;

struct TextCall {
  Pdev* pdev;
  STROBJ* string;
  FONTOBJ* font;
  CLIPOBJ* clip;
  const IFIMETRICS* ifi;
  XFORMOBJ* xform_object;
  XFORML xform;
  std::int32_t em_width;
  std::int32_t em_height;
  std::int32_t ascent;
  std::int32_t descent;
  TextFontDesc desc;
};

// A name of the IFIMETRICS at its offset, bounded by cjThis; empty when it lies outside.
std::u16string IfiName(const IFIMETRICS* ifi, PTRDIFF offset);
// The glyph positions of the string, from its position array or by enumerating it.
std::vector<GLYPHPOS> TextGlyphs(STROBJ* string);
// Where glyph `i` stands: its own position, or for a fixed-pitch string the first glyph's moved
// by `i` character increments along the line.
POINTL TextGlyphPosition(const STROBJ* string, const std::vector<GLYPHPOS>& glyphs, std::size_t i);
// The character of glyph `i`: the string's code (a glyph index for glyph-index text), 0 past it.
std::uint16_t TextCharAt(const STROBJ* string, std::size_t i);
// eM11 and eM22 (each x 5000) of opposite signs.
bool TextIsMirrored(const XFORML& xform);
// The fields of the description that every method fills the same way.
void TextFillCommon(TextCall& call);
// True when the font-selection state says this font and glyph mode were sent last on the page.
bool TextFontIsSelected(const Pdev* pdev, std::uint32_t font_id, std::uint8_t glyph_mode);
void TextRememberFont(Pdev* pdev, std::uint32_t font_id, std::uint8_t glyph_mode);
// "_" and the lower-case hexadecimal iUniq appended to both ANSI names.
void TextAppendUniq(TextFontDesc& desc, std::uint32_t font_id);

// Methods A (substitute: characters, outlines or bitmaps by font), B (outlines) and C (glyph
// download).
bool TextOutSubstitute(TextCall& call);
// The device font the substitution table pairs the call's TrueType face with: true and the
// font's name when the instance prints by the table and the face has a pair.
bool TextFindDeviceSubstitute(const TextCall& call, std::u16string* device);
// The text in that device font: the font by its name and the characters.
bool TextOutDeviceFont(TextCall& call, const std::u16string& device);
bool TextOutOutlines(TextCall& call);
bool TextOutDownload(TextCall& call);

// Senders.
bool TextSendString(TextCall& call);
bool TextSendChars(TextCall& call);
bool TextSendOutlines(TextCall& call);
bool TextSendBitmapGlyphs(TextCall& call);

}  // namespace zema::gr

namespace zema::gr {

// The bitmap of a glyph placed at `at`: its bits and its box on the page; false when GDI has
// none for it.
struct GlyphBitmap {
  const GLYPHBITS* bits;
  RECTL box;
};
bool TextFetchBitmap(FONTOBJ* font, HGLYPH glyph, const POINTL& at, GlyphBitmap* out);
// The glyph position moved up by the ascent along the text's angle.
POINTL TextReferencePoint(const TextCall& call, const POINTL& at);
// Record 0x55 of the string's glyphs: {dx, dy, character} from one bitmap origin to the next.
bool TextSendGlyphRun(TextCall& call, std::uint8_t flags);
// 4 for glyph-index text, else 8: the base of the glyph records' flags.
std::uint8_t TextGlyphFlags(const TextCall& call);

}  // namespace zema::gr
