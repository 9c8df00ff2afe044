// The text records of the display list: characters (0x51), strings (0x52), text runs with glyph
// data (0x53 with a run kind), glyph images (0x53 and 0x57 of the bitmap-font path), glyph loads
// (0x54) and glyph lists (0x55). Each writer returns its record, or null when no room can be had.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct OutputChannel;

std::uint8_t* DListPutChar(OutputChannel* channel, const RECTL& box, std::int32_t x, std::int32_t y,
                           std::uint16_t code);
// 0x51 with the glyph's encoded outline behind it.
std::uint8_t* DListPutCharData(OutputChannel* channel, const RECTL& box, std::int32_t x, std::int32_t y,
                               std::uint16_t code, const std::uint8_t* data, std::uint32_t length);
// `advance_count` is 1 (one advance for all) or `count`; null for a string without characters.
std::uint8_t* DListPutString(OutputChannel* channel, const RECTL& box, std::int32_t x, std::int32_t y,
                             const char16_t* chars, std::uint16_t count, const std::int16_t* advances,
                             std::uint16_t advance_count);

// A packed glyph bitmap: kind 2 compressed, 0 raw; `size` is `length` rounded up to 4.
struct PackedBits {
  std::uint32_t size;
  std::uint32_t length;
  std::uint8_t* data;
  std::uint32_t kind;
};

// 0x53 with a run kind ('S', 'T' or 'W'): blocks B and A with flag 0x02, block C with 0x01.
struct TextRun {
  std::uint8_t kind;
  RECTL box;
  std::uint8_t flags;
  POINTL reference;
  POINTL origin;
  SIZEL size;
  std::uint16_t code;
  const PackedBits* bitmap;         // block C
  const std::uint8_t* outline_box;  // block B, 24 bytes
  const std::uint8_t* outline;      // block A
  std::uint32_t outline_length;
};
std::uint8_t* DListPutText(OutputChannel* channel, const TextRun& run);

// 0x53 (`op` 0x53, a cacheable font) or 0x57 (not cacheable) of the bitmap-font path; no bitmap
// for a reference to a glyph sent before.
struct GlyphImage {
  std::uint8_t op;
  std::uint8_t flags;
  RECTL box;
  POINTL reference;
  POINTL origin;
  SIZEL size;
  std::uint16_t code;
  const PackedBits* bitmap;
};
std::uint8_t* DListPutGlyphImage(OutputChannel* channel, const GlyphImage& image);
// 0x54: a glyph loaded into the printer's cache without being drawn.
std::uint8_t* DListPutGlyphLoad(OutputChannel* channel, std::uint8_t flags, std::uint16_t code, SIZEL size,
                                const PackedBits& bitmap);

// 0x55: entries {dx, dy, code} of 16 bits each, `count` of them.
std::uint8_t* DListPutGlyphList(OutputChannel* channel, const RECTL& box, std::uint8_t flags, std::int32_t x,
                                std::int32_t y, const std::int16_t* entries, std::uint16_t count);

}  // namespace zema::gr
