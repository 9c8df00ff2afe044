// Brush realization: hatches and pattern bitmaps in the one form the display list carries, a
// 32 x 32 pattern of 1 bit with two colours or of 24 bits, kept by GDI with the brush.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;

inline constexpr std::uint32_t kPatternSize = 32;
inline constexpr std::uint32_t kPattern1Bytes = 128;   // 32 rows of 4 bytes
inline constexpr std::uint32_t kPattern24Bytes = 3072;  // 32 rows of 96 bytes

// The 32 x 32 form of a hatch style 0..5, most significant bit leftmost; false for another style.
bool GrHatchPattern(ULONG hatch, std::uint8_t out[kPattern1Bytes]);
// A pattern surface tiled into 32 x 32 pixels of 1 bit, set bits the foreground (the pattern's
// 0 pixels); false, with `out` all zero, when the pattern cannot be read.
bool GrPatternTo1(Pdev* pdev, SURFOBJ* pattern, std::uint8_t out[kPattern1Bytes]);
// A pattern surface stretched and tiled into 32 x 32 pixels of 24 bits; false, with `out` all
// zero, on failure.
bool GrPatternTo24(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, std::uint8_t out[kPattern24Bytes]);

}  // namespace zema::gr
