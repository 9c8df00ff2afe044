// The per-page glyph cache of a device instance: which glyphs of which font realisation were
// sent in full on this page, so that later uses refer to them. Entries come from the instance's
// pool; a flush frees them and raises the generation, after which every glyph is sent again.
#pragma once

#include <cstdint>

#include "text/text_records.h"

namespace zema::gr {

struct Pdev;

struct GlyphCacheEntry {
  std::uint32_t font_id;
  std::uint16_t generation;
  std::uint16_t character;
  GlyphCacheEntry* next;
  std::uint8_t glyph_mode;
};

std::uint32_t GlyphCacheHash(std::uint32_t font_id, std::uint16_t generation, std::uint16_t character);
bool GlyphCacheFind(const Pdev* pdev, std::uint32_t bucket, std::uint32_t font_id, std::uint16_t generation,
                    std::uint16_t character, std::uint8_t glyph_mode);
// The new entry at the end of its bucket's chain, or null (bucket out of range, pool refused).
GlyphCacheEntry* GlyphCacheAdd(Pdev* pdev, std::uint32_t bucket, std::uint32_t font_id, std::uint16_t generation,
                               std::uint16_t character, std::uint8_t glyph_mode);
void GlyphCacheFlush(Pdev* pdev);

// A glyph bitmap of `cx` x `cy` 1-bit pixels in GLYPHBITS rows, packed into a pool buffer:
// compressed when that fits the buffer, else raw. A refused buffer flushes the cache and is asked
// for once more. False when no buffer could be had.
bool GlyphPackBitmap(Pdev* pdev, const std::uint8_t* bits, SIZEL size, PackedBits* packed);
void GlyphFreeBitmap(Pdev* pdev, PackedBits* packed);
// The outline relative to its bounds' top-left, encoded as a path data block in a pool buffer.
bool GlyphPackOutline(Pdev* pdev, PATHOBJ* path, const RECTFX& bounds, std::uint8_t** block, std::uint32_t* length);
// The 24-byte outline box block {3, encoded length, x, y, width, height}; null for length 0.
std::uint8_t* GlyphOutlineBox(Pdev* pdev, const RECTL& box, std::uint32_t length);
// Pool memory for glyph data: a refusal flushes the cache and is retried once.
void* GlyphPoolAlloc(Pdev* pdev, std::size_t size);

}  // namespace zema::gr
