// Palettes: indexed, bit fields, RGB and BGR, and the engine palette calls.
#include <bit>
#include <limits>

#include "ddi/engine.h"
#include "ddi/object_table.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

// Converts between pixel values and COLORREFs for each palette mode, and keeps the palettes
// created through the Eng calls in a handle table. EngCreatePalette checks its arguments before it
// builds a Palette, whose constructor works out the shift and width that ToRgb and FromRgb later
// use for bit fields. Palettes do not change after construction, so surfaces and translations can
// share one by shared pointer.
ObjectTable<Palette>& Palettes() {
  static auto* table = new ObjectTable<Palette>(0x30000);
  return *table;
}

// Scales a channel of the given width to eight bits. A 5-bit 0x10 becomes 0x80, then gains 0x80 >>
// 5 = 4, giving 0x84; 0x1F gives 0xFF. Wider channels keep their top eight bits.
ULONG Expand(ULONG value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return value >> (bits - 8);
  // Replicate the high bits so full intensity maps to 255.
  ULONG result = value << (8 - bits);
  for (int filled = bits; filled < 8; filled += bits) result |= result >> bits;
  return result & 0xFF;
}

}  // namespace

Palette::Palette(ULONG mode, std::vector<ULONG> colors, ULONG red, ULONG green, ULONG blue)
    : mode_(mode), colors_(std::move(colors)) {
  if (mode_ == PAL_BITFIELDS) {
    masks_[0] = red;
    masks_[1] = green;
    masks_[2] = blue;
    for (int i = 0; i < 3; ++i) {
      // An empty mask would count 32 trailing zeros, and shifting a 32-bit value by 32 is
      // undefined.
      shifts_[i] = masks_[i] ? std::countr_zero(masks_[i]) : 0;
      // The bit count equals the field's width only when the mask is one unbroken run: 0x03E0
      // gives shift 5 and width 5.
      bits_[i] = std::popcount(masks_[i]);
    }
  }
}

COLORREF Palette::ToRgb(ULONG pixel) const {
  switch (mode_) {
    case PAL_INDEXED:
      // An index past the last entry reads as black rather than out of bounds.
      return pixel < colors_.size() ? colors_[pixel] & 0xFFFFFF : 0;
    case PAL_BITFIELDS: {
      ULONG c[3];
      for (int i = 0; i < 3; ++i) c[i] = Expand((pixel & masks_[i]) >> shifts_[i], bits_[i]);
      return RGB(c[0], c[1], c[2]);
    }
    case PAL_BGR:
      return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
    default:  // PAL_RGB
      return pixel & 0xFFFFFF;
  }
}

// The reverse of ToRgb, with loss where the format has fewer colours or bits.
ULONG Palette::FromRgb(COLORREF rgb) const {
  const ULONG r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  switch (mode_) {
    case PAL_INDEXED: {
      ULONG best = 0;
      ULONG best_distance = std::numeric_limits<ULONG>::max();
      for (ULONG i = 0; i < colors_.size(); ++i) {
        const COLORREF c = colors_[i];
        const LONG dr = static_cast<LONG>(GetRValue(c)) - static_cast<LONG>(r);
        const LONG dg = static_cast<LONG>(GetGValue(c)) - static_cast<LONG>(g);
        const LONG db = static_cast<LONG>(GetBValue(c)) - static_cast<LONG>(b);
        const ULONG distance = static_cast<ULONG>(dr * dr + dg * dg + db * db);
        // The strict comparison keeps the lowest index among equally near entries. An empty table
        // leaves index 0.
        if (distance < best_distance) {
          best_distance = distance;
          best = i;
          if (distance == 0) break;
        }
      }
      return best;
    }
    case PAL_BITFIELDS: {
      const ULONG c[3] = {r, g, b};
      ULONG pixel = 0;
      for (int i = 0; i < 3; ++i) {
        if (bits_[i] == 0) continue;
        // Narrow fields drop low bits: red 255 in a 5-bit field is 31, and shift 10 places it at
        // 0x7C00. Wider fields get zeros below the eight bits.
        const ULONG value = bits_[i] >= 8 ? c[i] << (bits_[i] - 8) : c[i] >> (8 - bits_[i]);
        pixel |= (value << shifts_[i]) & masks_[i];
      }
      return pixel;
    }
    case PAL_BGR:
      return b | g << 8 | r << 16;
    default:
      return rgb & 0xFFFFFF;
  }
}

// Callers asking for the same format share one static palette. An 8bpp bitmap gets a grey ramp,
// and formats without a case of their own get BGR.
std::shared_ptr<Palette> Palette::DefaultFor(ULONG format) {
  static const auto mono = std::make_shared<Palette>(PAL_INDEXED, std::vector<ULONG>{0x000000, 0xFFFFFF}, 0, 0, 0);
  static const auto sixteen = std::make_shared<Palette>(
      PAL_INDEXED,
      std::vector<ULONG>{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
                         0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF},
      0, 0, 0);
  static const auto gray = [] {
    std::vector<ULONG> ramp(256);
    for (ULONG i = 0; i < 256; ++i) ramp[i] = RGB(i, i, i);
    return std::make_shared<Palette>(PAL_INDEXED, std::move(ramp), 0, 0, 0);
  }();
  static const auto five55 = std::make_shared<Palette>(PAL_BITFIELDS, std::vector<ULONG>{}, 0x7C00, 0x03E0, 0x001F);
  static const auto bgr = std::make_shared<Palette>(PAL_BGR, std::vector<ULONG>{}, 0, 0, 0);
  switch (format) {
    case BMF_1BPP: return mono;
    case BMF_4BPP: return sixteen;
    case BMF_8BPP: return gray;
    case BMF_16BPP: return five55;
    default: return bgr;
  }
}

std::shared_ptr<Palette> PaletteFromHandle(HPALETTE handle) {
  return Palettes().Find(reinterpret_cast<UINT_PTR>(handle));
}

}  // namespace winsim::ddi

using winsim::ddi::Palette;

WINSIM_API HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                              FLONG flBlue) {
  std::vector<ULONG> colors;
  switch (iMode) {
    case PAL_INDEXED:
      if (cColors == 0 || cColors > 65536 || !pulColors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      // The entries are copied, so the caller may free its array afterwards.
      colors.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      // One or two empty masks are accepted; such a channel reads as 0 and is skipped when a pixel
      // is built.
      if ((flRed | flGreen | flBlue) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      break;
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  auto palette = std::make_shared<Palette>(iMode, std::move(colors), flRed, flGreen, flBlue);
  return reinterpret_cast<HPALETTE>(winsim::ddi::Palettes().Insert(std::move(palette)));
}

// Drops only the table's reference, so a surface that still holds the palette keeps it. Handle
// values are not reused, so a second delete fails with ERROR_INVALID_HANDLE.
WINSIM_API BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
  if (!winsim::ddi::Palettes().Remove(reinterpret_cast<UINT_PTR>(hpal))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
