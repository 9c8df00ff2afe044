// String objects: the glyphs of one text call with their positions on the surface.
#pragma once

#include <string>
#include <vector>

#include "ddi/engine.h"

namespace winsim::ddi {

inline constexpr ULONG kStringTag = 0x474E5453;  // 'STNG'

struct StringObject {
  STROBJ so{};
  LiveMark live{this, kStringTag};
  std::vector<GLYPHPOS> glyphs;
  std::u16string text;
  bool enumerated = false;
};

// The pixels of the string's glyph bitmaps that lie inside `window`. A glyph placed wholly
// beyond the window is neither rendered nor scanned, so a string costs what it shows, however
// long it is and wherever it was placed.
WINSIM_API std::vector<Span> GlyphSpans(STROBJ* so, FONTOBJ* fo, const RECTL& window);

}  // namespace winsim::ddi
