// Brush objects, their realisation for the engine and for the driver, and the brush services.
#include "ddi/brush.h"

#include <algorithm>

#include <cstdint>

#include "ddi/xlate.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

// Gives one logical brush two realised forms: MakeBrush computes the engine's pattern up front in
// the target's pixel values, and BRUSHOBJ_pvGetRbrush has the device's driver build its own form
// on first demand. BrushSource then reads the engine's pattern, tiled from the brush origin. Both
// routes turn on iSolidColor: 0xFFFFFFFF means a pattern, and other values are the pixel value
// itself. Exported calls reach the BrushObject behind a BRUSHOBJ only when the live list knows its
// address, because a driver may pass a structure of its own.
BrushObject* BrushFromObj(BRUSHOBJ* bo) {
  auto* brush = reinterpret_cast<BrushObject*>(bo);
  return IsLive(bo, kBrushTag) ? brush : nullptr;
}

// A realisation source for the driver: the pattern as a bitmap (1bpp for a hatch, 1 the line
// colour and 0 the background, so that entry 1 of the hatch's translation is the line colour;
// 24bpp for a DIB pattern).
HSURF PatternSurface(const BrushObject& brush) {
  const LogicalBrush& b = brush.brush;
  const bool hatch = b.style == BS_HATCHED;
  const SIZEL size = hatch ? SIZEL{8, 8} : SIZEL{b.width, b.height};
  HSURF surface = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, hatch ? BMF_1BPP : BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(surface);
  if (!so) return nullptr;
  for (LONG y = 0; y < size.cy; ++y)
    for (LONG x = 0; x < size.cx; ++x) {
      const COLORREF c = hatch ? 0 : b.pixels[static_cast<size_t>(y * size.cx + x)];
      // A COLORREF has red in its low byte and a 24bpp pixel has blue there, so the ends swap:
      // 0x0000FF becomes 0xFF0000.
      WritePixel(so, x, y, hatch ? (HatchBit(b.hatch, x, y) ? 1 : 0) : (GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16));
    }
  return surface;
}

}  // namespace

// Expects coordinates within one 8x8 cell, 0 to 7; the tests do not repeat by themselves.
// HS_BDIAGONAL, for example, runs from (0,7) to (7,0).
bool HatchBit(ULONG hatch, LONG x, LONG y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 4;
    case HS_VERTICAL: return x == 4;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 4 || y == 4;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

// Keeps a plain pointer to target, which is read again when the driver's form is made, so the
// surface must still exist then.
std::unique_ptr<BrushObject> MakeBrush(const LogicalBrush& brush, SURFOBJ* target) {
  auto object = std::make_unique<BrushObject>();
  object->brush = brush;
  object->target = target;
  auto palette = SurfacePalette(target);
  if (brush.style == BS_SOLID || brush.style == BS_NULL) {
    object->bo.iSolidColor = palette->FromRgb(brush.color);
    return object;
  }
  object->bo.iSolidColor = 0xFFFFFFFF;
  if (brush.style == BS_HATCHED) {
    // A hatch brings no size of its own, and BrushSource divides by these two values.
    object->brush.width = object->brush.height = 8;
    for (LONG y = 0; y < 8; ++y)
      for (LONG x = 0; x < 8; ++x)
        object->pattern.push_back(palette->FromRgb(HatchBit(brush.hatch, x, y) ? brush.color : brush.background));
  } else {
    // The pixels must number width times height, since BrushSource indexes the pattern on that
    // basis.
    for (COLORREF c : brush.pixels) object->pattern.push_back(palette->FromRgb(c));
  }
  return object;
}

// Borrows the brush's pattern without copying it, so the brush must outlive this object.
BrushSource::BrushSource(BRUSHOBJ* bo, SURFOBJ*, const POINTL* origin) {
  if (origin) origin_ = *origin;
  if (!bo) return;
  BrushObject* brush = BrushFromObj(bo);
  if (bo->iSolidColor != 0xFFFFFFFF || !brush || brush->pattern.empty()) {
    // A pattern brush that has no engine pattern, such as a driver's own structure, paints as
    // pixel value 0.
    solid_ = bo->iSolidColor == 0xFFFFFFFF ? 0 : bo->iSolidColor;
    return;
  }
  pattern_ = true;
  width_ = brush->brush.width;
  height_ = brush->brush.height;
  pixels_ = &brush->pattern;
}

ULONG BrushSource::At(LONG x, LONG y) const {
  if (!pattern_) return solid_;
  // In 64 bits: a brush origin far from the pixel must not wrap.
  LONG px = static_cast<LONG>((std::int64_t{x} - origin_.x) % width_),
       py = static_cast<LONG>((std::int64_t{y} - origin_.y) % height_);
  // The remainder takes the sign of the dividend: x 2 with origin 5 and width 8 gives -3, which
  // becomes column 5.
  if (px < 0) px += width_;
  if (py < 0) py += height_;
  return (*pixels_)[static_cast<size_t>(py * width_ + px)];
}

void BrushSource::Row(LONG x0, LONG y, ULONG* out, size_t count) const {
  if (!pattern_) {
    std::fill(out, out + count, solid_);
    return;
  }
  // The pattern row once, then its pixels in turn from where x0 falls in it.
  LONG px = static_cast<LONG>((std::int64_t{x0} - origin_.x) % width_),
       py = static_cast<LONG>((std::int64_t{y} - origin_.y) % height_);
  if (px < 0) px += width_;
  if (py < 0) py += height_;
  const ULONG* row = pixels_->data() + static_cast<size_t>(py) * static_cast<size_t>(width_);
  for (size_t i = 0; i < count; ++i) {
    out[i] = row[px];
    // Wrapping by comparison avoids a division per pixel; with width 8 and a start at 6 the
    // columns run 6, 7, 0, 1.
    if (++px == width_) px = 0;
  }
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushObject* brush = BrushFromObj(pbo);
  if (!brush || cj == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The brush owns this zeroed memory. Another call may move it, which leaves earlier pointers
  // dangling.
  brush->realized.assign(cj, 0);
  pbo->pvRbrush = brush->realized.data();
  return pbo->pvRbrush;
}

WINSIM_API PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  BrushObject* brush = BrushFromObj(pbo);
  if (!brush) return pbo ? pbo->pvRbrush : nullptr;
  // Solid brushes need no realisation. After a first attempt the stored pointer is the answer,
  // even when it is null.
  if (pbo->pvRbrush || brush->realize_tried || pbo->iSolidColor != 0xFFFFFFFF) return pbo->pvRbrush;
  // Set before the driver is called, so a nested call from its callback returns here instead of
  // recursing, and a failed attempt is not repeated.
  brush->realize_tried = true;
  // The driver realises the brush into memory it asks for with BRUSHOBJ_pvAllocRbrush.
  auto device = brush->target ? FindDevice(brush->target->hdev) : nullptr;
  if (!device || !device->realize_brush) return nullptr;
  HSURF pattern = PatternSurface(*brush);
  SURFOBJ* pattern_so = EngLockSurface(pattern);
  if (!pattern_so) return nullptr;
  auto target_palette = SurfacePalette(brush->target);
  std::shared_ptr<Palette> source;
  if (brush->brush.style == BS_HATCHED)
    source = std::make_shared<Palette>(PAL_INDEXED, std::vector<ULONG>{brush->brush.background, brush->brush.color}, 0, 0, 0);
  else
    source = Palette::DefaultFor(BMF_24BPP);
  auto xlate = MakeXlate(source, target_palette);
  const ULONG hatch = brush->brush.style == BS_HATCHED ? brush->brush.hatch : 6;  // HS_DDI_MAX: not a hatch
  // The driver normally sets pvRbrush through BRUSHOBJ_pvAllocRbrush during this call. On failure
  // the pointer is cleared, so a half-filled buffer is not handed out.
  if (!device->realize_brush(pbo, brush->target, pattern_so, nullptr, &xlate->xo, hatch)) pbo->pvRbrush = nullptr;
  EngUnlockSurface(pattern_so);
  EngDeleteSurface(pattern);
  return pbo->pvRbrush;
}

// Gives the RGB colour, not the target's pixel value held in iSolidColor; styles other than
// BS_SOLID give 0xFFFFFFFF.
WINSIM_API ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  BrushObject* brush = BrushFromObj(pbo);
  if (!brush || brush->brush.style != BS_SOLID) return 0xFFFFFFFF;
  return brush->brush.color;
}
