// Glyph bitmaps of method A's bitmap fonts (records 0x53 and 0x57 of the glyph-image form, 0x54
// glyph loads) and what both glyph paths share: a glyph's bitmap and box, its reference point
// and the glyph list of a line (0x55).
#include <cstring>

#include "pdev/pdev.h"
#include "text/glyph_cache.h"
#include "text/text_call.h"
#include "text/text_math.h"

namespace zema::gr {
namespace {

// The generation in the key is the instance's current text_state, so once a flush has raised it no
// earlier entry can match.
bool Cached(const TextCall& call, std::uint16_t code) {
  const Pdev* pdev = call.pdev;
  return GlyphCacheFind(pdev, GlyphCacheHash(call.font->iUniq, pdev->text_state, code), call.font->iUniq,
                        pdev->text_state, code, call.desc.glyph_mode);
}

// Both parts of the key are read afresh, since GlyphPackBitmap may have flushed the cache and
// raised text_state after the lookup. When the entry is refused the whole cache is flushed, which
// also frees pool memory for later glyphs.
bool Remember(TextCall& call, std::uint16_t code) {
  Pdev* pdev = call.pdev;
  if (GlyphCacheAdd(pdev, GlyphCacheHash(call.font->iUniq, pdev->text_state, code), call.font->iUniq,
                    pdev->text_state, code, call.desc.glyph_mode))
    return true;
  GlyphCacheFlush(pdev);
  return false;
}

// Each glyph as an image record: 0x53 for a cacheable font (a reference once it was sent on the
// page), 0x57 otherwise.
bool SendGlyphBitmaps(TextCall& call, bool cacheable) {
  Pdev* pdev = call.pdev;
  std::uint8_t flags = TextGlyphFlags(call);
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(call.string);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    GlyphBitmap glyph{};
    // A glyph without a bitmap is left out and the line goes on; `i` still advances, so the
    // character codes stay in step with the glyphs.
    if (!TextFetchBitmap(call.font, glyphs[i].hg, glyphs[i].ptl, &glyph)) continue;
    const std::uint16_t code = TextCharAt(call.string, i);
    GlyphImage image{};
    image.op = cacheable ? 0x53 : 0x57;
    image.box = glyph.box;
    image.reference = TextReferencePoint(call, glyphs[i].ptl);
    image.origin = POINTL{glyph.box.left, glyph.box.top};
    image.size = glyph.bits->sizlBitmap;
    image.code = code;
    if (cacheable && Cached(call, code)) {
      flags |= 0x40;
      image.flags = flags;
      if (!DListPutGlyphImage(&pdev->channel, image)) return false;
      continue;
    }
    PackedBits packed{};
    if (!GlyphPackBitmap(pdev, glyph.bits->aj, glyph.bits->sizlBitmap, &packed)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    image.flags = flags;
    image.bitmap = &packed;
    const bool sent = DListPutGlyphImage(&pdev->channel, image) != nullptr;
    // Freed before the result is looked at, so a refused record does not leak the buffer.
    GlyphFreeBitmap(pdev, &packed);
    if (!sent) return false;
    // Entered only after the record went out. The result can be ignored here: a glyph that was not
    // remembered is simply sent in full next time.
    if (cacheable) Remember(call, code);
  }
  return true;
}

// The glyphs of the line that the page has not got yet, as glyph loads; false when a buffer,
// record or cache entry was refused.
bool LoadGlyphBitmaps(TextCall& call) {
  Pdev* pdev = call.pdev;
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(call.string);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::uint16_t code = TextCharAt(call.string, i);
    GlyphBitmap glyph{};
    // A character that occurs twice in the line is loaded once, because Remember has run before
    // its second turn.
    if (Cached(call, code) || !TextFetchBitmap(call.font, glyphs[i].hg, glyphs[i].ptl, &glyph)) continue;
    const SIZEL size = glyph.bits->sizlBitmap;
    // A blank glyph has nothing to load and GlyphPackBitmap would refuse it, yet it is remembered
    // below so that it is not fetched again.
    if (size.cx > 0 && size.cy > 0) {
      PackedBits packed{};
      if (!GlyphPackBitmap(pdev, glyph.bits->aj, size, &packed)) return false;
      const bool sent = DListPutGlyphLoad(&pdev->channel, TextGlyphFlags(call), code, size, packed) != nullptr;
      GlyphFreeBitmap(pdev, &packed);
      if (!sent) return false;
    }
    if (!Remember(call, code)) return false;
  }
  return true;
}

bool IsEudcAnsi(const std::uint8_t* field) {
  const char* name = reinterpret_cast<const char*>(field);
  return std::strcmp(name, "EUDC") == 0 || std::strcmp(name, "@EUDC") == 0;
}

}  // namespace

std::uint8_t TextGlyphFlags(const TextCall& call) {
  return (call.string->flAccel & SO_GLYPHINDEX_TEXTOUT) ? 0x04 : 0x08;
}

// The box is the glyph position moved by the bitmap's origin: position (100, 200), origin (2, -10)
// and size 8 x 12 give (102, 190, 110, 202). A size of zero passes, as an empty box. `out` is
// written only on success and points at the font's bits without copying them.
bool TextFetchBitmap(FONTOBJ* font, HGLYPH glyph, const POINTL& at, GlyphBitmap* out) {
  void* data = nullptr;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, &data) != 1 || !data) return false;
  const GLYPHBITS* bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
  if (!bits || bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0) return false;
  const LONG left = at.x + bits->ptlOrigin.x, top = at.y + bits->ptlOrigin.y;
  *out = GlyphBitmap{bits, RECTL{left, top, left + bits->sizlBitmap.cx, top + bits->sizlBitmap.cy}};
  return true;
}

// Goes back from the glyph position by the ascent, along the text's angle. Sine and cosine are
// scaled by 16384, hence the shift by 14: with sine 0, cosine 16384 and ascent 20, (100, 200)
// becomes (100, 180). The product is taken in 64 bits so that it cannot overflow before the shift.
POINTL TextReferencePoint(const TextCall& call, const POINTL& at) {
  const std::int64_t ascent = call.ascent;
  return POINTL{static_cast<LONG>(at.x - ((ascent * MathSin16(call.desc.angle)) >> 14)),
                static_cast<LONG>(at.y - ((ascent * MathCos16(call.desc.angle)) >> 14))};
}

bool TextSendGlyphRun(TextCall& call, std::uint8_t flags) {
  STROBJ* s = call.string;
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(s);
  // The count travels as 16 bits.
  if (glyphs.size() > 0xFFFF) return false;
  // Three values a glyph: x step, y step and character code. The steps run between the top-left
  // corners of the bitmaps, so corners (102, 190), (111, 193), (120, 190) give the start (102,
  // 190) and the steps (0, 0), (9, 3), (9, -3).
  std::vector<std::int16_t> entries(3 * glyphs.size(), 0);
  POINTL start{s->rclBkGround.left, s->rclBkGround.top}, previous = start;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    entries[3 * i + 2] = static_cast<std::int16_t>(TextCharAt(s, i));
    GlyphBitmap glyph{};
    // A glyph without a bitmap keeps its code and zero steps, and `previous` stays put, so the
    // next step is measured from the last glyph that had one, or from the background's corner if
    // none had.
    if (!TextFetchBitmap(call.font, glyphs[i].hg, TextGlyphPosition(s, glyphs, i), &glyph)) continue;
    const POINTL point{glyph.box.left, glyph.box.top};
    if (i == 0) {
      start = point;
    } else {
      entries[3 * i] = static_cast<std::int16_t>(point.x - previous.x);
      entries[3 * i + 1] = static_cast<std::int16_t>(point.y - previous.y);
    }
    previous = point;
  }
  if (!DListPutGlyphList(&call.pdev->channel, s->rclBkGround, flags, start.x, start.y, entries.data(),
                         static_cast<std::uint16_t>(glyphs.size()))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

bool TextSendBitmapGlyphs(TextCall& call) {
  const bool cacheable =
      !IsEudcAnsi(call.desc.family_name) && !IsEudcAnsi(call.desc.face_name) && !TextIsMirrored(call.xform);
  // The glyph list is only for cacheable, unrotated, horizontal text; other lines take one image
  // record a glyph.
  if (!cacheable || call.desc.angle != 0 || (call.string->flAccel & SO_VERTICAL))
    return SendGlyphBitmaps(call, cacheable);
  // The loads have to go out before the list that names their codes. If they stop halfway, the
  // flush forgets those already made and the whole line is sent again as 0x57 images, which do not
  // touch the cache's entries.
  if (LoadGlyphBitmaps(call)) return TextSendGlyphRun(call, TextGlyphFlags(call));
  GlyphCacheFlush(call.pdev);
  return SendGlyphBitmaps(call, false);
}

}  // namespace zema::gr
