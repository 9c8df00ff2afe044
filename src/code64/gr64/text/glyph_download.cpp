// Method C of text, the glyph download: a font record with the wide face name, then each glyph
// as a bitmap (and, for scaled pages or the job hook, its outline) the first time it is used on
// the page and as a reference afterwards. An unrotated line sends its new glyphs first ('T') and
// then one record of positions for the whole line.
#include <cstring>

#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "text/glyph_cache.h"
#include "text/text_call.h"
#include "text/text_math.h"

namespace zema::gr {
namespace {

// Prints a line of text by sending the printer its font and glyph images, and uses the page's
// glyph cache to avoid sending an image twice. TextOutDownload has SelectDownloadFont fill or
// restore call.desc, then picks a run letter from it and hands the glyphs to SendGlyphImages. The
// font step must come first, because the letter depends on the description's eudc, angle and
// vertical fields. Cache entries are keyed by font, pdev->text_state, character code and glyph
// mode. If the load-only pass fails, the line is sent again with each glyph placed by its own
// record.
constexpr std::uint8_t kWhole = 'W', kSendOrRefer = 'S', kLoadOnly = 'T';

bool IsEudcWide(const std::uint8_t* field) {
  static const char16_t* const kNames[] = {u"EUDC", u"@EUDC"};
  for (const char16_t* name : kNames) {
    // The zero unit is compared too, so only the whole name matches: "EUDC" compares 10 bytes, and
    // a name such as "EUDC2" fails on the last unit.
    const std::size_t bytes = (std::char_traits<char16_t>::length(name) + 1) * 2;
    if (std::memcmp(field, name, bytes) == 0) return true;
  }
  return false;
}

bool SelectDownloadFont(TextCall& call) {
  Pdev* pdev = call.pdev;
  TextFontDesc& d = call.desc;
  d.glyph_mode = (call.string->flAccel & SO_GLYPHINDEX_TEXTOUT) ? 3 : 2;
  d.font_id = call.font->iUniq;
  // These two fields are set early because this test needs them before TextFillCommon has run. On
  // a hit no font record is sent, and the whole description comes from text_run_cache, so that
  // TextOutDownload can still read its eudc, angle and vertical fields.
  if (TextFontIsSelected(pdev, d.font_id, d.glyph_mode)) {
    d = pdev->text_run_cache;
    return true;
  }
  TextFillCommon(call);
  // Gives 3 when outlines go along with the bitmaps and 2 otherwise. SendGlyphImages tests the
  // same two fields to decide on outlines, so both conditions must change together.
  d.download_kind = static_cast<std::uint8_t>(2 | (pdev->scale_or_nup || pdev->job_hook ? 1 : 0));
  d.downloaded = 1;
  d.mode = kTextBitmaps;
  const std::u16string family = IfiName(call.ifi, call.ifi->dpwszFamilyName);
  const std::u16string face = IfiName(call.ifi, call.ifi->dpwszFaceName);
  TextWideCopy(family.c_str(), reinterpret_cast<char16_t*>(d.family_name), kNameFieldSize / 2);
  TextWideCopy(face.c_str(), reinterpret_cast<char16_t*>(d.face_name), kNameFieldSize / 2);
  // The conditional applies to the whole "or" chain. Mirrored text is marked like an EUDC font,
  // which makes TextOutDownload choose 'W' and so keeps its glyphs out of the cache.
  d.eudc = IsEudcWide(d.family_name) || IsEudcWide(d.face_name) || TextIsMirrored(call.xform) ? 1 : 0;
  d.generation = pdev->text_state;
  // The font is remembered only once its record is placed; after a failure the next call tries to
  // send it again.
  if (!DListPutFont(&pdev->channel, d)) return false;
  TextRememberFont(pdev, d.font_id, d.glyph_mode);
  pdev->text_run_cache = d;
  return true;
}

// Each glyph as a 0x53 record of run kind `letter`; with 'T' only the glyphs not yet on the page.
bool SendGlyphImages(TextCall& call, std::uint8_t letter) {
  Pdev* pdev = call.pdev;
  STROBJ* s = call.string;
  const bool outlines = pdev->scale_or_nup || pdev->job_hook;
  std::uint8_t flags = TextGlyphFlags(call);
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(s);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::uint16_t code = TextCharAt(s, i);
    flags = static_cast<std::uint8_t>((flags & ~3u) | 1u | (outlines ? 2u : 0u));
    bool cached = false;
    // 'W' neither looks in the cache nor adds to it, so each glyph carries its image every time.
    if (letter != kWhole) {
      cached = GlyphCacheFind(pdev, GlyphCacheHash(call.font->iUniq, pdev->text_state, code), call.font->iUniq,
                              pdev->text_state, code, call.desc.glyph_mode);
      if (cached && letter == kLoadOnly) continue;
    }
    GlyphBitmap glyph{};
    // A glyph without a bitmap is skipped and does not fail the line.
    if (!TextFetchBitmap(call.font, glyphs[i].hg, glyphs[i].ptl, &glyph)) continue;
    PackedBits packed{};
    std::uint8_t* outline = nullptr;
    std::uint8_t* outline_box = nullptr;
    std::uint32_t outline_length = 0;
    if (cached) {
      flags = static_cast<std::uint8_t>((flags & ~3u) | 0x40);
    } else {
      if ((flags & 1) && !GlyphPackBitmap(pdev, glyph.bits->aj, glyph.bits->sizlBitmap, &packed)) flags &= ~1u;
      if (flags & 2) {
        HGLYPH hg = glyphs[i].hg;
        void* data = nullptr;
        PATHOBJ* path = FONTOBJ_cGetGlyphs(call.font, FO_PATHOBJ, 1, &hg, &data) == 1 && data
                            ? static_cast<GLYPHDATA*>(data)->gdf.ppo
                            : nullptr;
        RECTFX bounds{};
        if (path) PATHOBJ_vGetBounds(path, &bounds);
        const POINTL at = glyphs[i].ptl;
        // Path bounds are 28.4 fixed point, so the shift gives whole pixels rounded down: 40 (2.5
        // pixels) becomes 2 and -8 becomes -1. The glyph's position then moves the box onto the
        // page.
        const RECTL box{at.x + (bounds.xLeft >> 4), at.y + (bounds.yTop >> 4), at.x + (bounds.xRight >> 4),
                        at.y + (bounds.yBottom >> 4)};
        // The outline is packed first because its box needs outline_length. If only the box fails,
        // the outline is still released below.
        if (!path || !GlyphPackOutline(pdev, path, bounds, &outline, &outline_length) ||
            !(outline_box = GlyphOutlineBox(pdev, box, outline_length)))
          flags &= ~2u;
      }
      if (!(flags & 3)) continue;
    }
    TextRun run{};
    run.kind = letter;
    run.box = glyph.box;
    run.flags = flags;
    run.reference = TextReferencePoint(call, glyphs[i].ptl);
    run.origin = POINTL{glyph.box.left, glyph.box.top};
    run.size = glyph.bits->sizlBitmap;
    run.code = code;
    run.bitmap = (flags & 1) ? &packed : nullptr;
    run.outline_box = outline_box;
    run.outline = outline;
    run.outline_length = outline_length;
    const bool sent = DListPutText(&pdev->channel, run) != nullptr;
    // The record holds copies, so the buffers are released here, before the result is tested, and
    // a failed send frees them too.
    GlyphFreeBitmap(pdev, &packed);
    if (outline) PdevPoolFree(pdev->pool, outline);
    if (outline_box) PdevPoolFree(pdev->pool, outline_box);
    if (!sent) return false;
    if (letter == kWhole || cached) continue;
    // With 'T' a failed add ends the pass, and TextOutDownload starts the line over with 'S'. With
    // 'S' the loop goes on, since each record already holds its glyph's position.
    if (!GlyphCacheAdd(pdev, GlyphCacheHash(call.font->iUniq, pdev->text_state, code), call.font->iUniq,
                       pdev->text_state, code, call.desc.glyph_mode)) {
      GlyphCacheFlush(pdev);
      if (letter == kLoadOnly) return false;
    }
  }
  return true;
}

}  // namespace

bool TextOutDownload(TextCall& call) {
  if (!SelectDownloadFont(call)) return false;
  const std::uint8_t letter = call.desc.eudc                                   ? kWhole
                              : call.desc.angle != 0 || call.desc.vertical ? kSendOrRefer
                                                                           : kLoadOnly;
  if (letter != kLoadOnly) return SendGlyphImages(call, letter);
  if (SendGlyphImages(call, kLoadOnly)) return TextSendGlyphRun(call, TextGlyphFlags(call));
  return SendGlyphImages(call, kSendOrRefer);
}

}  // namespace zema::gr
