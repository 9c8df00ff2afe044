// DrvRealizeBrush and the pattern conversions behind it: the hatch table scaled by 4, 1-bit
// patterns tiled by the engine's stretch (or by hand when the engine cannot), and other patterns
// stretched to a 24-bit square and tiled. Every read of the pattern's own bits stays inside them.
#include "draw/brush_realize.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw/blit.h"
#include "pdev/pdev.h"
#include "winsim/gdi.h"

namespace zema::gr {
namespace {

constexpr std::uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

struct WorkBitmap {
  HSURF handle = nullptr;
  SURFOBJ* so = nullptr;
  ~WorkBitmap() {
    if (so) GrDeleteWorkBitmap(so, handle);
  }
};

std::uint32_t BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;  // compressed and other formats have no rows to read
  }
}

// The first `pixels` pixels of every row of the pattern lie inside its bits: a stride that holds
// them and all rows within the bytes the surface says it has. Checked before anything reads the
// pattern, the engine's stretch included, since both read through the surface's own fields.
bool RowsReadable(const SURFOBJ* pattern, LONG pixels) {
  const std::uint32_t bits = BitsPerPixel(pattern->iBitmapFormat);
  if (!bits) return false;
  const auto row_bytes = static_cast<std::uint32_t>((std::uint64_t(pixels) * bits + 7) / 8);
  if (!pattern->pvScan0 || !pattern->pvBits || pattern->sizlBitmap.cx <= 0 || pattern->sizlBitmap.cy <= 0) return false;
  const std::int64_t stride = pattern->lDelta < 0 ? -std::int64_t{pattern->lDelta} : pattern->lDelta;
  if (stride < row_bytes) return false;
  // Addresses compared as numbers: a first row outside the bits is no pointer into them.
  const auto first_at = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pattern->pvScan0) -
                                                  reinterpret_cast<std::uintptr_t>(pattern->pvBits));
  const std::int64_t last_at = first_at + std::int64_t{pattern->lDelta} * (pattern->sizlBitmap.cy - 1);
  const std::int64_t low = std::min(first_at, last_at), high = std::max(first_at, last_at) + row_bytes;
  return low >= 0 && high <= pattern->cjBits;
}

// Tiles the pattern at scale 1 from its own rows: pixel (x, y) set where the pattern's pixel
// (x mod w, y mod h) is.
bool TileByHand(const SURFOBJ* pattern, std::uint8_t out[kPattern1Bytes]) {
  const LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
  std::memset(out, 0, kPattern1Bytes);
  for (std::uint32_t y = 0; y < kPatternSize; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(pattern->pvScan0) + std::int64_t{pattern->lDelta} * (y % h);
    for (std::uint32_t x = 0; x < kPatternSize; ++x) {
      const std::uint32_t px = x % static_cast<std::uint32_t>(w);
      if (row[px / 8] & (0x80 >> (px % 8))) out[y * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return true;
}

// The engine stretches the pattern into 32 x 32 tiles of a work bitmap; false when the bitmap or
// a stretch cannot be had.
bool TileByEngine(Pdev* pdev, SURFOBJ* pattern, std::uint8_t out[kPattern1Bytes]) {
  const LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
  const LONG scale = w > 16 || h > 16 ? 1 : 2;
  WorkBitmap work;
  work.so = GrCreateWorkBitmap(pdev, &work.handle, kPatternSize, kPatternSize, BMF_1BPP);
  if (!work.so) return false;
  for (LONG y = 0; y < LONG{kPatternSize};) {
    const LONG rows = std::min<LONG>(static_cast<LONG>(std::min<std::int64_t>(std::int64_t{h} * scale, kPatternSize)),
                                     kPatternSize - y) / scale;
    if (rows <= 0) break;
    for (LONG x = 0; x < LONG{kPatternSize};) {
      const LONG columns = std::min<LONG>(static_cast<LONG>(std::min<std::int64_t>(std::int64_t{w} * scale, kPatternSize)),
                                          kPatternSize - x) / scale;
      if (columns <= 0) break;
      RECTL dest{x, y, x + columns * scale, y + rows * scale};
      RECTL source{0, 0, columns, rows};
      if (!EngStretchBlt(work.so, pattern, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &source, nullptr,
                         COLORONCOLOR))
        return false;
      x += columns * scale;
    }
    y += rows * scale;
  }
  for (std::uint32_t y = 0; y < kPatternSize; ++y)
    std::memcpy(out + y * 4, static_cast<const std::uint8_t*>(work.so->pvScan0) + std::int64_t{work.so->lDelta} * y, 4);
  return true;
}

}  // namespace

bool GrHatchPattern(ULONG hatch, std::uint8_t out[kPattern1Bytes]) {
  if (hatch > 5) return false;
  for (std::uint32_t y = 0; y < kPatternSize; ++y) {
    const std::uint8_t row = kHatches[hatch][y / 4];
    std::uint32_t bits = 0;
    for (int c = 0; c < 8; ++c)
      if (row & (0x80 >> c)) bits |= 0xFu << (28 - 4 * c);
    for (int b = 0; b < 4; ++b) out[y * 4 + b] = static_cast<std::uint8_t>(bits >> (24 - 8 * b));
  }
  return true;
}

bool GrPatternTo1(Pdev* pdev, SURFOBJ* pattern, std::uint8_t out[kPattern1Bytes]) {
  std::memset(out, 0, kPattern1Bytes);
  if (!pattern || pattern->iBitmapFormat != BMF_1BPP ||
      !RowsReadable(pattern, std::min<LONG>(pattern->sizlBitmap.cx, kPatternSize)))
    return false;
  if (!TileByEngine(pdev, pattern, out) && !TileByHand(pattern, out)) {
    std::memset(out, 0, kPattern1Bytes);
    return false;
  }
  // A set bit means the foreground colour, which is the pattern's 0 pixel.
  for (std::uint32_t i = 0; i < kPattern1Bytes; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
  return true;
}

bool GrPatternTo24(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, std::uint8_t out[kPattern24Bytes]) {
  std::memset(out, 0, kPattern24Bytes);
  if (!pattern || !RowsReadable(pattern, pattern->sizlBitmap.cx)) return false;
  const LONG w = pattern->sizlBitmap.cx;
  const LONG b = w <= 2 ? 4 : w <= 4 ? 8 : w > 10 ? 32 : 16;
  WorkBitmap work;
  work.so = GrCreateWorkBitmap(pdev, &work.handle, b, b, BMF_24BPP);
  if (!work.so) return false;
  const bool deep = pattern->iBitmapFormat == BMF_24BPP || pattern->iBitmapFormat == BMF_32BPP;
  RECTL dest{0, 0, b, b};
  RECTL source{0, 0, w, pattern->sizlBitmap.cy};
  if (!EngStretchBlt(work.so, pattern, nullptr, nullptr, deep ? nullptr : xlate, nullptr, nullptr, &dest, &source,
                     nullptr, COLORONCOLOR))
    return false;
  const auto* rows = static_cast<const std::uint8_t*>(work.so->pvScan0);
  for (std::uint32_t y = 0; y < kPatternSize; ++y) {
    const std::uint8_t* row = rows + std::int64_t{work.so->lDelta} * (y % b);
    for (std::uint32_t x = 0; x < kPatternSize; ++x) std::memcpy(out + y * 96 + x * 3, row + (x % b) * 3, 3);
  }
  return true;
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                              ULONG hatch) {
  Pdev* pdev = PdevFromSurface(target);
  if (!PdevCheck(pdev)) return FALSE;
  if (!brush) return FALSE;
  const bool is_hatch = hatch <= 5;
  if (!is_hatch && !pattern) return FALSE;
  const bool one_bit = is_hatch || pattern->iBitmapFormat == BMF_1BPP;
  const std::uint32_t bytes = one_bit ? kPattern1Bytes : kPattern24Bytes;
  auto* state = static_cast<BrushState*>(BRUSHOBJ_pvAllocRbrush(brush, sizeof(BrushState) + bytes + 4));
  if (!state) return FALSE;
  *state = BrushState{};
  state->kind = is_hatch ? 2 : 3;
  state->bits_per_pixel = one_bit ? 1 : 24;
  state->pattern_size = kPatternSize;
  auto* bits = reinterpret_cast<std::uint8_t*>(state + 1);
  auto entry = [&](ULONG index, ULONG fallback) { return xlate ? XLATEOBJ_iXlate(xlate, index) : fallback; };
  if (is_hatch) {
    state->fore = entry(1, 0);
    state->back = entry(0, 0xFFFFFF);
    GrHatchPattern(hatch, bits);
  } else if (one_bit) {
    state->fore = entry(0, 0);
    state->back = entry(1, 0xFFFFFF);
    GrPatternTo1(pdev, pattern, bits);
  } else {
    state->fore = 0;
    state->back = 0xFFFFFF;
    GrPatternTo24(pdev, pattern, xlate, bits);
  }
  return TRUE;
}

}  // namespace zema::gr
