// Realised fonts with FreeType: metrics, glyph set, glyph bitmaps and outlines, and the font
// object services.
#include "gdi/font_object.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

namespace winsim::gdi {
namespace {

// The font object services come through here: an object without a live font tag gives null instead
// of a bad cast. The cast needs the FONTOBJ to sit at the very start of FontObject.
FontObject* FontFromObj(FONTOBJ* fo) { return ddi::IsLive(fo, kFontTag) ? reinterpret_cast<FontObject*>(fo) : nullptr; }

// Font units to pixels, rounded up so that a partly covered pixel counts: 1854 units at em 16 and
// 2048 units per em are 14.48, giving 15. f.em must be set first.
LONG Scale(LONG units, const FontObject& f) {
  return static_cast<LONG>(std::ceil(static_cast<double>(units) * f.em / f.face->face()->units_per_EM));
}

// The face at the font's size and escapement; FreeType's lock must be held.
FT_Face Sized(FontObject& f) {
  FT_Face face = f.face->face();
  // Fonts realized from the same file share one FT_Face, so the size and transform another font
  // left there are replaced before each glyph load.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f.em));
  // The exact comparison works because RealizeFont computes the two values only for an escapement
  // that is not a full turn.
  if (f.sin_angle == 0 && f.cos_angle == 1) {
    FT_Set_Transform(face, nullptr, nullptr);
  } else {
    // FreeType's y axis points up: a counter-clockwise turn.
    const auto c = static_cast<FT_Fixed>(std::lround(f.cos_angle * 65536)), s = static_cast<FT_Fixed>(std::lround(f.sin_angle * 65536));
    // In 16.16 fixed point 65536 is 1. A quarter turn has c = 0 and s = 65536, which takes (1, 0)
    // to (0, 1), upward in FreeType's axes.
    FT_Matrix turn{c, -s, s, c};
    FT_Set_Transform(face, &turn, nullptr);
  }
  return face;
}

// Out-of-range values stick at the limits instead of wrapping: an unsigned ascent of 40000 becomes
// 32767, not a negative number.
FWORD Fword(long v) { return static_cast<FWORD>(std::clamp(v, -32768L, 32767L)); }

// Records a byte offset from the start of the block, not a pointer, because the insert may move
// the storage. The terminating zero is included, so a five-letter name takes 12 bytes.
void AppendName(std::vector<BYTE>& block, PTRDIFF& offset, const std::u16string& name) {
  offset = static_cast<PTRDIFF>(block.size());
  const auto* bytes = reinterpret_cast<const BYTE*>(name.c_str());
  block.insert(block.end(), bytes, bytes + (name.size() + 1) * 2);
}

// The 'kern' table, version 0, first subtable of format 0: pairs of glyph indexes with values.
std::vector<FD_KERNINGPAIR> ReadKerningPairs(FT_Face face) {
  std::vector<FD_KERNINGPAIR> pairs;
  FT_ULong length = 0;
  // The first call, without a buffer, only asks for the length. The 18 bytes are the table header
  // (4), the subtable header (6) and the format 0 header (8), and the pairs start after them.
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 18) return pairs;
  std::vector<BYTE> table(length);
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0) return pairs;
  // The table is big-endian: bytes 01 02 read as 0x0102.
  auto u16 = [&](size_t at) { return static_cast<USHORT>(table[at] << 8 | table[at + 1]); };
  if (u16(0) != 0 || u16(2) == 0 || (u16(8) >> 8) != 0) return pairs;
  const size_t count = u16(10);
  // Each pair takes six bytes, so this keeps the loop below inside the table whatever count the
  // font claims.
  if (18 + count * 6 > length) return pairs;
  // Glyph indexes back to characters.
  std::map<FT_UInt, WCHAR> chars;
  FT_UInt index = 0;
  // Characters come in ascending order and emplace keeps the first, so a glyph shared by several
  // characters stands for the lowest. The walk ends at 0xFFFF because a WCHAR holds 16 bits.
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &index))
    chars.emplace(index, static_cast<WCHAR>(c));
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 18 + i * 6;
    auto a = chars.find(u16(at)), b = chars.find(u16(at + 2));
    // Pairs with a glyph that no character maps to are dropped. The value is signed, in font
    // units: 0xFFCE becomes -50.
    if (a != chars.end() && b != chars.end())
      pairs.push_back(FD_KERNINGPAIR{a->second, b->second, static_cast<FWORD>(u16(at + 4))});
  }
  return pairs;
}

// Fills a local IFIMETRICS in font units, copies it into f.ifi, appends the names and finally
// writes their offsets. FreeType's lock must be held. A table the font lacks comes back null, and
// the fields then fall back on the FT_Face or a fixed value.
void BuildIfiMetrics(FontObject& f) {
  FT_Face face = f.face->face();
  IFIMETRICS ifi{};
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  // The angle is 16.16 degrees and the field takes tenths: the shift leaves whole degrees, so -12
  // becomes -120.
  ifi.lItalicAngle = post ? static_cast<LONG>(post->italicAngle >> 16) * 10 : 0;
  ifi.jWinCharSet = f.face->japanese() ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  ifi.jWinPitchAndFamily = static_cast<BYTE>(f.face->fixed_pitch() ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
  ifi.usWinWeight = os2 ? os2->usWeightClass : (f.face->bold() ? FW_BOLD : FW_NORMAL);
  ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
               FM_INFO_1BPP | FM_INFO_RIGHT_HANDED | FM_INFO_NONNEGATIVE_AC |
               (f.face->fixed_pitch() ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0);
  ifi.fsSelection = static_cast<USHORT>((f.face->italic() ? FM_SEL_ITALIC : 0) | (f.face->bold() ? FM_SEL_BOLD : 0) |
                                        (!f.face->italic() && !f.face->bold() ? FM_SEL_REGULAR : 0));
  ifi.fsType = os2 ? os2->fsType : 0;
  ifi.fwdUnitsPerEm = Fword(face->units_per_EM);
  ifi.fwdLowestPPEm = Fword(head ? head->Lowest_Rec_PPEM : 8);
  ifi.fwdWinAscender = Fword(os2 ? os2->usWinAscent : face->ascender);
  // FreeType's descender is negative below the baseline while this field is positive, hence the
  // minus sign in the fallback.
  ifi.fwdWinDescender = Fword(os2 ? os2->usWinDescent : -face->descender);
  ifi.fwdMacAscender = Fword(face->ascender);
  ifi.fwdMacDescender = Fword(face->descender);
  // The gap is what the line height has beyond ascent and descent. The descender is negative, so
  // it is added: 2355 - 1854 - 434 = 67.
  ifi.fwdMacLineGap = Fword(face->height - face->ascender + face->descender);
  ifi.fwdTypoAscender = Fword(os2 ? os2->sTypoAscender : face->ascender);
  ifi.fwdTypoDescender = Fword(os2 ? os2->sTypoDescender : face->descender);
  ifi.fwdTypoLineGap = Fword(os2 ? os2->sTypoLineGap : 0);
  ifi.fwdAveCharWidth = Fword(os2 ? os2->xAvgCharWidth : face->max_advance_width / 2);
  ifi.fwdMaxCharInc = Fword(face->max_advance_width);
  // The OS/2 table has cap height and x-height only from version 2 on; older ones get estimates
  // from the ascender.
  ifi.fwdCapHeight = Fword(os2 && os2->version >= 2 ? os2->sCapHeight : face->ascender);
  ifi.fwdXHeight = Fword(os2 && os2->version >= 2 ? os2->sxHeight : face->ascender / 2);
  if (os2) {
    ifi.fwdSubscriptXSize = Fword(os2->ySubscriptXSize);
    ifi.fwdSubscriptYSize = Fword(os2->ySubscriptYSize);
    ifi.fwdSubscriptXOffset = Fword(os2->ySubscriptXOffset);
    ifi.fwdSubscriptYOffset = Fword(os2->ySubscriptYOffset);
    ifi.fwdSuperscriptXSize = Fword(os2->ySuperscriptXSize);
    ifi.fwdSuperscriptYSize = Fword(os2->ySuperscriptYSize);
    ifi.fwdSuperscriptXOffset = Fword(os2->ySuperscriptXOffset);
    ifi.fwdSuperscriptYOffset = Fword(os2->ySuperscriptYOffset);
    ifi.fwdStrikeoutSize = Fword(os2->yStrikeoutSize);
    ifi.fwdStrikeoutPosition = Fword(os2->yStrikeoutPosition);
    std::memcpy(ifi.achVendId, os2->achVendID, 4);
    std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
  }
  ifi.fwdUnderscoreSize = Fword(face->underline_thickness);
  ifi.fwdUnderscorePosition = Fword(face->underline_position);
  ifi.chFirstChar = 0x20;
  ifi.chLastChar = 0xFF;
  ifi.chDefaultChar = '?';
  ifi.chBreakChar = ' ';
  FT_UInt index = 0;
  const FT_ULong first = FT_Get_First_Char(face, &index);
  FT_ULong last = first;
  // Walks the character map for the last character that fits the 16-bit field; index turns 0 when
  // the map ends.
  for (FT_ULong c = first; index != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &index)) last = c;
  ifi.wcFirstChar = static_cast<WCHAR>(first);
  ifi.wcLastChar = static_cast<WCHAR>(last);
  ifi.wcDefaultChar = FT_Get_Char_Index(face, u'?') ? u'?' : static_cast<WCHAR>(first);
  ifi.wcBreakChar = u' ';
  ifi.ptlBaseline = POINTL{1, 0};
  ifi.ptlAspect = POINTL{1, 1};
  ifi.ptlCaret = POINTL{0, 1};
  // Font units have y pointing up, so the top is yMax and the bottom yMin.
  ifi.rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                         static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
  ifi.cKerningPairs = static_cast<ULONG>(ReadKerningPairs(face).size());
  // The names follow the structure.
  f.ifi.assign(reinterpret_cast<const BYTE*>(&ifi), reinterpret_cast<const BYTE*>(&ifi) + sizeof ifi);
  PTRDIFF family, style, full, unique;
  AppendName(f.ifi, family, f.face->family());
  AppendName(f.ifi, style, f.face->style());
  AppendName(f.ifi, full, f.face->family() + (f.face->style() == u"Book" || f.face->style() == u"Regular" ? u"" : u" " + f.face->style()));
  AppendName(f.ifi, unique, f.face->family() + u";" + f.face->style());
  // Taken only after the last AppendName, because each insert may reallocate f.ifi and leave an
  // earlier pointer dangling.
  auto* out = reinterpret_cast<IFIMETRICS*>(f.ifi.data());
  out->cjThis = static_cast<ULONG>(f.ifi.size());
  out->dpwszFamilyName = family;
  out->dpwszStyleName = style;
  out->dpwszFaceName = full;
  out->dpwszUniqueName = unique;
}

// Packs the character map into one block: the FD_GLYPHSET header, its runs, then all glyph
// handles. The runs hold pointers into the same block, so f.glyphset must not be resized or copied
// elsewhere afterwards.
void BuildGlyphSet(FontObject& f) {
  FT_Face face = f.face->face();
  std::vector<std::pair<WCHAR, std::vector<HGLYPH>>> runs;
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &index)) {
    // A gap in the characters starts a new run: 0x20 to 0x7E followed by 0xA0 makes two. A run
    // also ends at 0xFFFF glyphs, the most its USHORT count can hold.
    if (runs.empty() || runs.back().first + runs.back().second.size() != c || runs.back().second.size() == 0xFFFF)
      runs.emplace_back(static_cast<WCHAR>(c), std::vector<HGLYPH>{});
    runs.back().second.push_back(index);
  }
  ULONG glyphs = 0;
  for (auto& r : runs) glyphs += static_cast<ULONG>(r.second.size());
  // The handles start after the run array, for which room is kept for at least one entry even when
  // the font maps no characters.
  const size_t header = offsetof(FD_GLYPHSET, awcrun) + std::max<size_t>(runs.size(), 1) * sizeof(WCRUN);
  f.glyphset.assign(header + glyphs * sizeof(HGLYPH), 0);
  auto* set = reinterpret_cast<FD_GLYPHSET*>(f.glyphset.data());
  set->cjThis = static_cast<ULONG>(f.glyphset.size());
  set->cGlyphsSupported = glyphs;
  set->cRuns = static_cast<ULONG>(runs.size());
  auto* handles = reinterpret_cast<HGLYPH*>(f.glyphset.data() + header);
  auto* run = reinterpret_cast<WCRUN*>(f.glyphset.data() + offsetof(FD_GLYPHSET, awcrun));
  for (auto& r : runs) {
    *run = WCRUN{r.first, static_cast<USHORT>(r.second.size()), handles};
    std::memcpy(handles, r.second.data(), r.second.size() * sizeof(HGLYPH));
    handles += r.second.size();
    ++run;
  }
}

// What the outline callbacks share: the path being built, the current point in FreeType's units,
// which conic_to needs, and whether a contour has been started.
struct OutlineSink {
  ddi::PathBuilder* builder;
  FT_Vector last;
  bool open = false;
};

// From 26.6 to 28.4 fixed point, with y turned to point down: (128, 64), two pixels right and one
// up, becomes (32, -16).
POINTFIX Fix(const FT_Vector* v) { return POINTFIX{static_cast<FIX>(v->x / 4), static_cast<FIX>(-v->y / 4)}; }

// Loads a glyph once per font and mode and keeps it. Bitmaps, outlines and plain metrics have
// separate caches since their data differ. The caller must hold FreeType's lock, as Sized and the
// load change the shared face.
GlyphEntry& Glyph(FontObject& f, HGLYPH hg, ULONG mode) {
  auto& cache = mode == FO_GLYPHBITS ? f.bitmaps : mode == FO_PATHOBJ ? f.outlines : f.metrics;
  auto it = cache.find(hg);
  if (it != cache.end()) return it->second;
  GlyphEntry& entry = cache[hg];
  FT_Face face = Sized(f);
  // Outlines are loaded without hinting, to keep the designed shape; bitmaps and metrics are
  // hinted for one-bit rendering.
  const FT_Int32 flags = mode == FO_PATHOBJ ? FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING : FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
  GLYPHDATA& gd = entry.data;
  gd.hg = hg;
  // The entry is already in the cache, so a glyph that fails to load is not tried again: it keeps
  // its handle but has no bitmap, path or advance.
  if (FT_Load_Glyph(face, hg, flags) != 0) return entry;
  FT_GlyphSlot slot = face->glyph;
  // The advance along the baseline; the slot's metrics are those of the unturned glyph.
  const LONG advance = static_cast<LONG>((slot->metrics.horiAdvance + 32) >> 6);
  // The advance was rounded to whole pixels, and this field counts sixteenths: 7.5 pixels are 480
  // in 26.6, (480 + 32) >> 6 is 8, and fxD is 128.
  gd.fxD = advance * 16;
  // The same advance in 32.32 fixed point, whole pixels in the upper half.
  gd.ptqD.x.QuadPart = static_cast<LONGLONG>(advance) << 32;
  if (mode == FO_PATHOBJ) {
    ddi::PathBuilder builder;
    OutlineSink sink{&builder, {0, 0}};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      auto* s = static_cast<OutlineSink*>(user);
      // FreeType does not announce the end of a contour, so the next move closes the previous one.
      // The last contour is closed after the decomposition.
      if (s->open) s->builder->Close();
      s->builder->MoveTo(Fix(to));
      s->last = *to;
      s->open = true;
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      auto* s = static_cast<OutlineSink*>(user);
      s->builder->LineTo(Fix(to));
      s->last = *to;
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
      // A quadratic curve as the cubic that traces it.
      auto* s = static_cast<OutlineSink*>(user);
      // Each control point lies two thirds of the way from an end point to the quadratic one. On
      // one axis, from 0 over 96 to 192, they are 64 and 128.
      const FT_Vector c1{s->last.x + 2 * (c->x - s->last.x) / 3, s->last.y + 2 * (c->y - s->last.y) / 3};
      const FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
      s->builder->BezierTo(Fix(&c1), Fix(&c2), Fix(to));
      s->last = *to;
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
      auto* s = static_cast<OutlineSink*>(user);
      s->builder->BezierTo(Fix(c1), Fix(c2), Fix(to));
      s->last = *to;
      return 0;
    };
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&slot->outline, &funcs, &sink);
    if (sink.open) builder.Close();
    entry.path = builder.Finish();
    // The entry owns the path, so this pointer is good as long as the entry is.
    gd.gdf.ppo = &entry.path->po;
    return entry;
  }
  // On failure the advance is already filled in and the bitmap pointer stays null.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return entry;
  const FT_Bitmap& bm = slot->bitmap;
  // An empty glyph (a space) has a blank one-pixel bitmap.
  const LONG cx = std::max<LONG>(1, static_cast<LONG>(bm.width)), cy = std::max<LONG>(1, static_cast<LONG>(bm.rows));
  // Rows are padded to whole bytes: 9 pixels take 2.
  const LONG stride = (cx + 7) / 8;
  entry.bits.assign(offsetof(GLYPHBITS, aj) + static_cast<size_t>(stride * cy), 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(entry.bits.data());
  // FreeType measures the top upward from the baseline, the bitmap origin downward: a top of 12
  // becomes -12.
  gb->ptlOrigin = POINTL{slot->bitmap_left, -slot->bitmap_top};
  gb->sizlBitmap = SIZEL{cx, cy};
  // Copied row by row because FreeType's pitch may differ from the stride; the shorter of the two
  // bounds the copy. A glyph without rows keeps its zeroed pixel.
  for (unsigned row = 0; row < bm.rows; ++row)
    std::memcpy(entry.bits.data() + offsetof(GLYPHBITS, aj) + row * static_cast<size_t>(stride), bm.buffer + row * bm.pitch,
                static_cast<size_t>(std::min<LONG>(stride, std::abs(bm.pitch))));
  // The ink extents use the real bitmap width, not the padded cx, so a space has fxA equal to
  // fxAB. Left 1 and width 7 give 16 and 128.
  gd.fxA = slot->bitmap_left * 16;
  gd.fxAB = (slot->bitmap_left + static_cast<LONG>(bm.width)) * 16;
  gd.fxInkTop = slot->bitmap_top * 16;
  gd.fxInkBottom = (slot->bitmap_top - static_cast<LONG>(bm.rows)) * 16;
  gd.rclInk = RECTL{gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + static_cast<LONG>(bm.width),
                    gb->ptlOrigin.y + static_cast<LONG>(bm.rows)};
  gd.gdf.pgb = gb;
  return entry;
}

}  // namespace

std::shared_ptr<FontObject> RealizeFont(const LOGFONTW& font, LONG dpi) {
  auto face = MatchFace(font);
  if (!face) return nullptr;
  static std::atomic<ULONG> uniq{1};
  auto f = std::make_shared<FontObject>();
  f->face = face;
  f->logical = font;
  // Taken only after MatchFace, which locks the same non-recursive mutex itself; holding it across
  // that call would deadlock.
  std::lock_guard guard(FreeTypeLock());
  FT_Face ft = face->face();
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const LONG win_ascent = os2 ? os2->usWinAscent : ft->ascender, win_descent = os2 ? os2->usWinDescent : -ft->descender;
  // A negative height is the em; a positive one the cell (ascent and descent); 0 a 12-point font.
  // Worked out in floating point and kept to the sizes drawn: a height at either end of the
  // 32-bit range (or a font whose cell has no height) asks for the largest or smallest em, not
  // for a negation or division that overflows.
  const double cell = static_cast<double>(win_ascent) + win_descent;
  // With 2048 units per em and a cell of 1854 + 434 = 2288, height -16 gives em 16, height 16
  // gives 14.3, rounded to 14, and height 0 at 96 dpi gives 16.
  const double em = font.lfHeight < 0   ? -static_cast<double>(font.lfHeight)
                    : font.lfHeight > 0 ? (cell > 0 ? static_cast<double>(font.lfHeight) * ft->units_per_EM / cell : 1)
                                        : std::floor(static_cast<double>(dpi) * 12 / 72);
  // Must precede the Scale calls, which read em.
  f->em = static_cast<LONG>(std::lround(std::clamp(em, 1.0, 4096.0)));
  f->ascent = Scale(win_ascent, *f);
  f->descent = Scale(win_descent, *f);
  f->average_width = Scale(os2 ? os2->xAvgCharWidth : ft->max_advance_width / 2, *f);
  f->max_width = Scale(ft->max_advance_width, *f);
  f->fo.iUniq = uniq++;
  f->fo.iFace = 1;
  f->fo.cxMax = static_cast<ULONG>(f->max_width);
  f->fo.flFontType = FO_TYPE_TRUETYPE | (face->japanese() ? FO_DBCS_FONT : 0);
  f->fo.iTTUniq = reinterpret_cast<ULONG_PTR>(face.get());
  f->fo.iFile = reinterpret_cast<ULONG_PTR>(face.get());
  f->fo.sizLogResPpi = SIZE{dpi, dpi};
  // The size in points: em 16 at 96 dpi is 12. A dpi of 0 counts as 1 to avoid dividing by zero.
  f->fo.ulStyleSize = static_cast<ULONG>(std::lround(f->em * 72.0 / std::max<LONG>(dpi, 1)));
  const float scale = static_cast<float>(f->em) / static_cast<float>(ft->units_per_EM);
  // Escapement is in tenths of a degree, so 900 is a quarter turn and multiples of 3600 need none.
  if (font.lfEscapement % 3600 != 0) {
    const double radians = font.lfEscapement / 10.0 * M_PI / 180.0;
    f->cos_angle = std::cos(radians);
    f->sin_angle = std::sin(radians);
  }
  // Notional x along the baseline, notional y down across it, both on the page.
  const auto c = static_cast<float>(f->cos_angle), s = static_cast<float>(f->sin_angle);
  // Takes font units to page pixels, y down. At a quarter turn the baseline direction (1, 0) maps
  // to (0, -scale), up the page.
  f->xform.m = XFORML{scale * c, -scale * s, scale * s, scale * c, 0, 0};
  BuildIfiMetrics(*f);
  BuildGlyphSet(*f);
  return f;
}

// Gives 0, the missing-glyph index, for a character the font does not map.
HGLYPH GlyphOf(FontObject& font, char32_t c) {
  std::lock_guard guard(FreeTypeLock());
  return FT_Get_Char_Index(font.face->face(), c);
}

// Whole pixels along the baseline, whatever the escapement. The division is exact because Glyph
// stores a multiple of 16.
LONG GlyphAdvance(FontObject& font, HGLYPH glyph) {
  std::lock_guard guard(FreeTypeLock());
  return Glyph(font, glyph, FO_HGLYPHS).data.fxD / 16;
}

// Reads the table anew on each call; the values are in font units, not scaled to em.
std::vector<FD_KERNINGPAIR> KerningPairs(FontObject& font) {
  std::lock_guard guard(FreeTypeLock());
  return ReadKerningPairs(font.face->face());
}


}  // namespace winsim::gdi

using namespace winsim::gdi;

// Serves exactly one glyph per call and returns 0 for other counts. The data belong to the font's
// cache, so the caller must not free them. A glyph that could not be loaded still returns 1, so
// callers have to check the bitmap or path pointer.
WINSIM_API ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  FontObject* font = FontFromObj(pfo);
  if (!font || cGlyph != 1 || !phg || !ppvGlyph || iMode > FO_PATHOBJ) return 0;
  std::lock_guard guard(FreeTypeLock());
  *ppvGlyph = &Glyph(*font, *phg, iMode).data;
  return 1;
}

// Points into the font's own block, valid while the font lives; the name offsets count from this
// address.
WINSIM_API IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
  FontObject* font = FontFromObj(pfo);
  return font ? reinterpret_cast<IFIMETRICS*>(font->ifi.data()) : nullptr;
}

WINSIM_API XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  FontObject* font = FontFromObj(pfo);
  return font ? &font->xform.xo : nullptr;
}

// The block built by BuildGlyphSet, owned by the font like the metrics; its run pointers lead back
// into it.
WINSIM_API FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo) {
  FontObject* font = FontFromObj(pfo);
  return font ? reinterpret_cast<FD_GLYPHSET*>(font->glyphset.data()) : nullptr;
}
