// Senders of methods A and B: a line of characters as one string record, any other text one
// character record each, and glyph outlines as character records with their path data.
#include <algorithm>
#include <cstdlib>

#include "draw/path_record.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "text/text_call.h"
#include "text/text_math.h"
#include "text/text_records.h"

namespace zema::gr {
namespace {

// Turns one line of text into display-list records. TextSendString tries a single string record,
// with one shared advance or one per character, and hands the line to TextSendChars when neither
// fits. It decides before writing anything, so no character is sent twice. TextSendOutlines works
// apart from them and passes each glyph's path through a pool block. All three stop at the first
// failure, without taking back records already written.
bool FitsAdvance(std::int64_t advance) { return advance >= INT16_MIN && advance <= INT16_MAX; }

std::vector<char16_t> Chars(const STROBJ* string) {
  std::vector<char16_t> chars(string->cGlyphs);
  for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = TextCharAt(string, i);
  return chars;
}

bool MemoryFailure() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return false;
}

}  // namespace

bool TextSendString(TextCall& call) {
  STROBJ* s = call.string;
  OutputChannel* channel = &call.pdev->channel;
  if (s->cGlyphs == 0) return true;
  // The record counts its characters in 16 bits, so 65,535 is the longest line it can hold.
  if (s->cGlyphs > 0xFFFF) return TextSendChars(call);
  const auto count = static_cast<std::uint16_t>(s->cGlyphs);
  const std::vector<char16_t> chars = Chars(s);
  // ulCharInc is unsigned: 40,000 fails the range test and leaves the advances to the positions
  // below. What passes is at most 32,767, so its negation for reversed text fits too.
  if ((s->flAccel & SO_FLAG_DEFAULT_PLACEMENT) && s->ulCharInc != 0 && FitsAdvance(s->ulCharInc)) {
    auto advance = static_cast<std::int16_t>(s->ulCharInc);
    if (s->flAccel & SO_REVERSED) advance = static_cast<std::int16_t>(-advance);
    return DListPutString(channel, s->rclBkGround, s->rclBkGround.left, s->rclBkGround.top, chars.data(), count,
                          &advance, 1) != nullptr;
  }
  if (call.desc.angle != 0 || !(s->flAccel & (SO_HORIZONTAL | SO_VERTICAL))) return TextSendChars(call);
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(s);
  // The loop and glyphs[0] below rely on exactly one position for each character.
  if (glyphs.size() != count) return TextSendChars(call);
  const bool vertical = (s->flAccel & SO_VERTICAL) != 0;
  // The last entry stays 0 because no character follows it: x positions 100, 112 and 130 give 12,
  // 18 and 0.
  std::vector<std::int16_t> advances(count, 0);
  for (std::size_t i = 0; i + 1 < glyphs.size(); ++i) {
    const POINTL a = glyphs[i].ptl, b = glyphs[i + 1].ptl;
    // A character off the line, or an advance no 16-bit field holds, goes one record a character.
    if (vertical ? b.x != a.x : b.y != a.y) return TextSendChars(call);
    const std::int64_t advance = vertical ? std::int64_t{b.y} - a.y : std::int64_t{b.x} - a.x;
    if (!FitsAdvance(advance)) return TextSendChars(call);
    advances[i] = static_cast<std::int16_t>(advance);
  }
  const POINTL start{glyphs[0].ptl.x, glyphs[0].ptl.y - call.ascent};
  return DListPutString(channel, s->rclBkGround, start.x, start.y, chars.data(), count, advances.data(), count) !=
         nullptr;
}

bool TextSendChars(TextCall& call) {
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(call.string);
  const std::int64_t sin16 = MathSin16(call.desc.angle), cos16 = MathCos16(call.desc.angle);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // Steps from the baseline to the top of the character, turned with the text. The shift by 14
    // takes 16,384 as 1.0, so a sine of 0 leaves x alone.
    const auto x = static_cast<std::int32_t>(glyphs[i].ptl.x - ((call.ascent * sin16) >> 14));
    const auto y = static_cast<std::int32_t>(glyphs[i].ptl.y - ((call.ascent * cos16) >> 14));
    const RECTL box{x, y, x + call.em_width, y + call.em_height};
    if (!DListPutChar(&call.pdev->channel, box, x, y, TextCharAt(call.string, i))) return false;
  }
  return true;
}

bool TextSendOutlines(TextCall& call) {
  Pdev* pdev = call.pdev;
  STROBJ* s = call.string;
  const std::vector<GLYPHPOS> glyphs = TextGlyphs(s);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    HGLYPH hg = glyphs[i].hg;
    void* data = nullptr;
    if (FONTOBJ_cGetGlyphs(call.font, FO_PATHOBJ, 1, &hg, &data) != 1 || !data) return false;
    PATHOBJ* path = static_cast<GLYPHDATA*>(data)->gdf.ppo;
    if (!path) return false;
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    const POINTL at = TextGlyphPosition(s, glyphs, i);
    // Bounds are 28.4 fixed point and the shift rounds down: an xLeft of -24, or -1.5 pixels,
    // moves x by -2.
    const LONG x = at.x + (bounds.xLeft >> 4), y = at.y + (bounds.yTop >> 4);
    const RECTL box{x, y, x + ((bounds.xRight - bounds.xLeft) >> 4), y + ((bounds.yBottom - bounds.yTop) >> 4)};
    const std::uint32_t size = GrPathBlockSize(pdev, path->cCurves);
    auto* block = size ? static_cast<std::uint8_t*>(PdevPoolAlloc(pdev->pool, size)) : nullptr;
    if (!block) return MemoryFailure();
    bool closed = false;
    // The negated bounds move the path's top left corner to the origin, as the box already carries
    // its place on the page.
    const std::uint32_t used = GrPathToBlock(pdev, path, &closed, block, size, -bounds.xLeft, -bounds.yTop);
    const bool ok = used == 0 || DListPutCharData(&pdev->channel, box, x, y, TextCharAt(s, i), block, used);
    // Freed before the result is tested, so a failed record does not leak the block. A path of no
    // bytes sends nothing and counts as success.
    PdevPoolFree(pdev->pool, block);
    if (!ok) return false;
  }
  return true;
}

}  // namespace zema::gr
