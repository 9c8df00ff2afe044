// What the three text methods share: names and glyphs of the GDI objects, the common fields of
// the font description and the font-selection state of the page.
#include <cstdio>
#include <cstring>
#include <string>

#include "pdev/pdev.h"
#include "text/text_call.h"
#include "text/text_math.h"

namespace zema::gr {

// Reads names, glyph positions and characters out of the GDI objects and turns the font's metrics
// and transform into the description fields the text methods share. TextFillCommon needs the
// call's font, string, metrics, transform and em sizes to be set beforehand. The selection state
// lives in the Pdev's state_cache: TextRememberFont writes it and TextFontIsSelected compares
// against it, so a method should remember a font only after its record went out.
std::u16string IfiName(const IFIMETRICS* ifi, PTRDIFF offset) {
  std::u16string name;
  if (!ifi || offset <= 0 || static_cast<ULONG>(offset) >= ifi->cjThis) return name;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(ifi);
  // A name without a zero unit ends with the structure, and an odd last byte is ignored. Units are
  // copied out bytewise because the offset need not be aligned.
  for (ULONG at = static_cast<ULONG>(offset); at + 2 <= ifi->cjThis; at += 2) {
    char16_t c;
    std::memcpy(&c, bytes + at, 2);
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

std::vector<GLYPHPOS> TextGlyphs(STROBJ* string) {
  std::vector<GLYPHPOS> glyphs;
  if (string->pgp) return std::vector<GLYPHPOS>(string->pgp, string->pgp + string->cGlyphs);
  // Without a position array the glyphs come in batches. The enumeration is restarted first, so an
  // earlier partial one cannot drop the beginning.
  STROBJ_vEnumStart(string);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    more = STROBJ_bEnum(string, &count, &batch);
    if (batch) glyphs.insert(glyphs.end(), batch, batch + count);
  } while (more && glyphs.size() < string->cGlyphs);
  if (glyphs.size() > string->cGlyphs) glyphs.resize(string->cGlyphs);
  return glyphs;
}

POINTL TextGlyphPosition(const STROBJ* s, const std::vector<GLYPHPOS>& glyphs, std::size_t i) {
  // For fixed-pitch strings GDI guarantees only the first position, so the others are calculated:
  // a first x of 100 and an increment of 12 put glyph 3 at 136. The list must not be empty.
  if (!(s->flAccel & SO_FLAG_DEFAULT_PLACEMENT) || s->ulCharInc == 0) return glyphs[i].ptl;
  const auto step = static_cast<std::int64_t>(s->ulCharInc) * static_cast<std::int64_t>(i);
  POINTL at = glyphs[0].ptl;
  if (s->flAccel & SO_HORIZONTAL)
    at.x = static_cast<LONG>(at.x + step);
  else
    at.y = static_cast<LONG>(at.y + step);
  return at;
}

std::uint16_t TextCharAt(const STROBJ* string, std::size_t i) {
  if (!string->pwszOrg || i >= string->cGlyphs) return 0;
  return string->pwszOrg[i];
}

bool TextIsMirrored(const XFORML& m) {
  // Terms below 1/5000 truncate to 0 and count as neither sign, so text turned by 90 degrees is
  // not taken as mirrored.
  const std::int64_t a = MathScaleFloat(m.eM11, 5000), d = MathScaleFloat(m.eM22, 5000);
  return (a < 0 && d > 0) || (a > 0 && d < 0);
}

void TextFillCommon(TextCall& call) {
  TextFontDesc& d = call.desc;
  const IFIMETRICS* ifi = call.ifi;
  const XFORML& m = call.xform;
  d.italic = (call.font->flFontType & FO_SIM_ITALIC) ? 1 : 0;
  d.bold = (call.font->flFontType & FO_SIM_BOLD) ? 1 : 0;
  d.bold2 = d.bold;
  d.vertical = (call.string->flAccel & SO_VERTICAL) ? 1 : 0;
  d.charset = ifi->jWinCharSet;
  d.pitch_and_family = ifi->jWinPitchAndFamily;
  d.weight = static_cast<std::int16_t>(ifi->usWinWeight);
  d.default_char = ifi->wcDefaultChar;
  // The direction is reversed and brought into 0 to 359: a baseline pointing down the page gives
  // 90 and is stored as 270, one pointing up gives -90 and is stored as 90.
  const std::int32_t a = MathVectorAngle(MathScaleFloat(m.eM11, 5000), MathScaleFloat(m.eM12, 5000));
  d.angle = static_cast<std::int16_t>(a > 0 ? 360 - a : -a);
  d.em_width = static_cast<std::int16_t>(call.em_width);
  d.em_height = static_cast<std::int16_t>(call.em_height);
  auto scaled = [](float term, std::int32_t value) {
    return static_cast<std::int32_t>((std::int64_t{MathScaleFloat(term, value * 10)} + 5) / 10);
  };
  // The length of the transformed vector is used, so rotated text keeps its average width.
  d.avg_width = static_cast<std::int16_t>(MathHypot(scaled(m.eM11, ifi->fwdAveCharWidth), scaled(m.eM12, ifi->fwdAveCharWidth)));
  d.glyph_mode = (call.string->flAccel & SO_GLYPHINDEX_TEXTOUT) ? 3 : 2;
  d.font_id = call.font->iUniq;
}

bool TextFontIsSelected(const Pdev* pdev, std::uint32_t font_id, std::uint8_t glyph_mode) {
  const StateCache& s = pdev->state_cache;
  return s.font_valid && s.font_id == font_id && s.font_glyph_mode == glyph_mode;
}

void TextRememberFont(Pdev* pdev, std::uint32_t font_id, std::uint8_t glyph_mode) {
  StateCache& s = pdev->state_cache;
  s.font_valid = true;
  s.font_id = font_id;
  s.font_glyph_mode = glyph_mode;
}

void TextAppendUniq(TextFontDesc& desc, std::uint32_t font_id) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%x", font_id);
  for (std::uint8_t* field : {desc.family_name, desc.face_name}) {
    const std::size_t used = strnlen(reinterpret_cast<const char*>(field), kNameFieldSize - 1);
    const std::size_t room = kNameFieldSize - 1 - used;
    // The suffix is cut so that the zero byte still fits: "Arial" with id 0x1A becomes "Arial_1a",
    // while a name of 257 bytes has room for just "_1".
    const std::size_t add = std::min(room, std::strlen(suffix));
    std::memcpy(field + used, suffix, add);
    field[used + add] = 0;
  }
}

}  // namespace zema::gr
