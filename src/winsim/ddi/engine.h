// The engine's own objects behind the public DDI structures. Each engine object begins with the
// structure a driver sees (SURFOBJ, CLIPOBJ, BRUSHOBJ, …), so the engine gets from the pointer a
// driver hands back to the whole object; the list of live objects tells its own from others.
#pragma once

#include <memory>
#include <vector>

#include "ddi/object_table.h"
#include "winsim/ddi.h"

namespace winsim::ddi {

// Colours: a palette maps a pixel value of its format to an RGB value (COLORREF layout) and back.
class WINSIM_API Palette {
 public:
  Palette(ULONG mode, std::vector<ULONG> colors, ULONG red, ULONG green, ULONG blue);
  ULONG mode() const { return mode_; }
  const std::vector<ULONG>& colors() const { return colors_; }
  COLORREF ToRgb(ULONG pixel) const;
  // The pixel value for an RGB value: the exact or nearest palette entry for indexed palettes.
  ULONG FromRgb(COLORREF rgb) const;

  // The palette a bitmap of a format has when nobody gave it one.
  static std::shared_ptr<Palette> DefaultFor(ULONG format);

 private:
  ULONG mode_;
  std::vector<ULONG> colors_;  // indexed: COLORREF per entry
  ULONG masks_[3] = {};
  int shifts_[3] = {};
  int bits_[3] = {};
};

WINSIM_API std::shared_ptr<Palette> PaletteFromHandle(HPALETTE handle);

// What the engine knows of a device (a PDEV that GDI enabled): the driver's PDEV, its default
// palette and its brush realisation, found by the HDEV the engine gave it.
struct Device {
  DHPDEV dhpdev = nullptr;
  std::shared_ptr<Palette> palette;
  PFN_DrvRealizeBrush realize_brush = nullptr;
  // The driver's block transfer, through which the engine paints what it draws for the driver
  // on a device surface that has no bits of its own.
  PFN_DrvBitBlt bit_blt = nullptr;
};
WINSIM_API HDEV RegisterDevice(std::shared_ptr<Device> device);
WINSIM_API void UnregisterDevice(HDEV hdev);
WINSIM_API std::shared_ptr<Device> FindDevice(HDEV hdev);

inline constexpr ULONG kSurfaceTag = 0x46525553;  // 'SURF'

// A surface: an engine bitmap (with bits) or a device surface (the driver's, no bits).
struct Surface {
  SURFOBJ so{};
  LiveMark live{this, kSurfaceTag};
  std::unique_ptr<BYTE[]> owned;  // the bits the engine allocated
  FLONG hooks = 0;
  bool banding = false;
  std::shared_ptr<Palette> palette;
};

// The surface of a handle, or null.
WINSIM_API Surface* SurfaceFromHandle(HSURF handle);
// The engine surface behind a SURFOBJ, or null when the object is not the engine's.
WINSIM_API Surface* SurfaceFromObj(SURFOBJ* so);
// The surface's palette: its own, or the default of its format.
WINSIM_API std::shared_ptr<Palette> SurfacePalette(SURFOBJ* so);
// Binds a palette to a surface (what the device's default palette does for its surface).
WINSIM_API void SetSurfacePalette(HSURF handle, std::shared_ptr<Palette> palette);

WINSIM_API ULONG BitsPerPixel(ULONG format);
// Bytes of one DWORD-aligned row of a bitmap of the format.
WINSIM_API LONG AlignedStride(ULONG format, LONG width);
WINSIM_API ULONG ReadPixel(const SURFOBJ* so, LONG x, LONG y);
WINSIM_API void WritePixel(SURFOBJ* so, LONG x, LONG y, ULONG value);
// Reads `count` pixels of row y from x0 on, as ReadPixel would read each of them.
WINSIM_API void ReadPixels(const SURFOBJ* so, LONG x0, LONG y, ULONG* out, size_t count);
// Writes `count` pixels to row y from x0 on, as WritePixel would write each of them.
WINSIM_API void WritePixels(SURFOBJ* so, LONG x0, LONG y, const ULONG* values, size_t count);
// Writes `value` to the pixels x0 to x1 - 1 of row y, as WritePixel would to each of them.
WINSIM_API void FillPixels(SURFOBJ* so, LONG x0, LONG x1, LONG y, ULONG value);
// The mask of the bits that a pixel value of the format has.
WINSIM_API ULONG PixelMask(ULONG format);

// Translation of source pixel values to destination pixel values.
WINSIM_API ULONG Translate(XLATEOBJ* xlo, ULONG pixel);

// The ROP3 result on raw pixel bits: the ROP's truth table applied bit by bit.
inline ULONG ApplyRop3(BYTE rop3, ULONG p, ULONG s, ULONG d) {
  ULONG result = 0;
  for (int minterm = 0; minterm < 8; ++minterm) {
    if (!(rop3 >> minterm & 1)) continue;
    ULONG term = (minterm & 4 ? p : ~p) & (minterm & 2 ? s : ~s) & (minterm & 1 ? d : ~d);
    result |= term;
  }
  return result;
}
// The ROP3 over a run of pixels: d[i] = ApplyRop3(rop3, p[i], s[i], d[i]) & mask. A pattern or
// source the ROP does not use may be null; so may the destination's values when it does not read
// them (d then only receives the result).
WINSIM_API void ApplyRop3Span(BYTE rop3, const ULONG* p, const ULONG* s, ULONG* d, size_t count, ULONG mask);
inline bool RopUsesDestination(BYTE rop3) { return ((rop3 >> 1) & 0x55) != (rop3 & 0x55); }
// The ROP3 that does a ROP2 (R2_BLACK … R2_WHITE) of pattern and destination.
WINSIM_API BYTE Rop3FromRop2(ULONG rop2);
inline bool RopUsesSource(BYTE rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
inline bool RopUsesPattern(BYTE rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

// The pattern pixel a brush gives at a surface position, in the destination's pixel values.
class WINSIM_API BrushSource {
 public:
  BrushSource(BRUSHOBJ* bo, SURFOBJ* target, const POINTL* origin);
  ULONG At(LONG x, LONG y) const;
  // The pattern pixels of `count` positions of row y from x0 on.
  void Row(LONG x0, LONG y, ULONG* out, size_t count) const;
  bool solid() const { return !pattern_; }

 private:
  ULONG solid_ = 0;
  bool pattern_ = false;
  LONG width_ = 0, height_ = 0;
  const std::vector<ULONG>* pixels_ = nullptr;
  POINTL origin_{};
};

// Rectangles a clip object lets through, intersected with a bound (the whole surface when the
// clip object is null or trivial).
WINSIM_API std::vector<RECTL> ClipRects(CLIPOBJ* co, const RECTL& bound);

// Horizontal runs: the unit of every filled area the engine draws (fills, strokes, glyphs).
struct Span {
  LONG y;
  LONG x0;  // inclusive
  LONG x1;  // exclusive
};
// Paints spans through the clip with a brush and a ROP3 (pattern and destination).
WINSIM_API void PaintSpans(SURFOBJ* so, const std::vector<Span>& spans, CLIPOBJ* co, BRUSHOBJ* bo, const POINTL* brush_origin,
                BYTE rop3);
// The ROP3 a mix's foreground ROP2 gives.
inline BYTE Rop3FromMix(MIX mix) { return Rop3FromRop2(mix & 0xFF); }

// Outlines in 28.4 fixed point made into spans by the fill rule (pixel centres inside).
struct PointF {
  double x;
  double y;
};
using Outline = std::vector<PointF>;
// Only the rows and columns inside `window` are scanned.
WINSIM_API std::vector<Span> ScanPolygons(const std::vector<Outline>& polygons, bool winding, const RECTL& window);

}  // namespace winsim::ddi
