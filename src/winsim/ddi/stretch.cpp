// Stretching blits. The source is resampled into a bitmap of the target's format over the
// visible part of the target rectangle (nearest pixel for COLORONCOLOR and the black/white
// modes, an area average for HALFTONE, dithered on a black-and-white target), which then goes
// through EngBitBlt with the ROP.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ddi/engine.h"
#include "ddi/xlate.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

struct Axis {
  LONG dst0, dst1;  // target range, ordered
  double src0, scale;  // source coordinate of the target's left edge and source pixels per target pixel
};

// One axis of the mapping; an inverted rectangle on one side mirrors the image.
Axis MapAxis(LONG d0, LONG d1, LONG s0, LONG s1) {
  const bool mirror = (d1 < d0) != (s1 < s0);
  const LONG dlo = std::min(d0, d1), dhi = std::max(d0, d1);
  const LONG slo = std::min(s0, s1), shi = std::max(s0, s1);
  // Extents are taken in 64 bits: a rectangle may span the whole 32-bit range.
  const double scale = static_cast<double>(std::int64_t{shi} - slo) / static_cast<double>(std::int64_t{dhi} - dlo);
  return mirror ? Axis{dlo, dhi, static_cast<double>(shi), -scale} : Axis{dlo, dhi, static_cast<double>(slo), scale};
}

// A coordinate worked out in floating point, as a pixel between lo and hi.
LONG Inside(double v, double lo, double hi) { return static_cast<LONG>(std::clamp(v, lo, std::max(lo, hi))); }

// The 4x4 ordered-dither matrix: thresholds in sixteenths of full intensity.
constexpr ULONG kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace
}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                          POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  if (!psoDest || !psoDest->pvScan0 || !psoSrc || !psoSrc->pvScan0 || !prclDest || !prclSrc ||
      prclDest->left == prclDest->right || prclDest->top == prclDest->bottom || prclSrc->left == prclSrc->right ||
      prclSrc->top == prclSrc->bottom || iMode < BLACKONWHITE || iMode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Axis ax = MapAxis(prclDest->left, prclDest->right, prclSrc->left, prclSrc->right);
  const Axis ay = MapAxis(prclDest->top, prclDest->bottom, prclSrc->top, prclSrc->bottom);
  RECTL visible{std::max(ax.dst0, LONG{0}), std::max(ay.dst0, LONG{0}), std::min(ax.dst1, psoDest->sizlBitmap.cx),
                std::min(ay.dst1, psoDest->sizlBitmap.cy)};
  if (pco && pco->iDComplexity != DC_TRIVIAL) {
    visible.left = std::max(visible.left, pco->rclBounds.left);
    visible.top = std::max(visible.top, pco->rclBounds.top);
    visible.right = std::min(visible.right, pco->rclBounds.right);
    visible.bottom = std::min(visible.bottom, pco->rclBounds.bottom);
  }
  if (visible.left >= visible.right || visible.top >= visible.bottom) return TRUE;

  const SIZEL size{visible.right - visible.left, visible.bottom - visible.top};
  // Every row of the bitmap is written whole below before the blit reads it: nothing to clear.
  HSURF temp = reinterpret_cast<HSURF>(
      EngCreateBitmap(size, 0, psoDest->iBitmapFormat, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr));
  SURFOBJ* so = EngLockSurface(temp);
  if (!so) return FALSE;
  auto palette = SurfacePalette(psoDest);
  const bool mono = palette->mode() == PAL_INDEXED && palette->colors().size() == 2;
  const LONG sw = psoSrc->sizlBitmap.cx, sh = psoSrc->sizlBitmap.cy;
  // The translation is resolved once for the whole resampling, not for every source pixel.
  const Translator translate(pxlo);
  auto source_rgb = [&](LONG x, LONG y) {
    x = std::clamp(x, LONG{0}, sw - 1);
    y = std::clamp(y, LONG{0}, sh - 1);
    return translate.Colour(ReadPixel(psoSrc, x, y), *palette);
  };
  // The nearest source column of each target column is the same on every row: worked out once.
  // A source row is read once as a run (the part the columns reach) when that run is not much
  // longer than the target row, and used for every target row that maps onto it.
  const size_t width = static_cast<size_t>(size.cx);
  std::vector<LONG> columns;
  LONG first_column = 0, last_column = 0;
  if (iMode != HALFTONE) {
    columns.resize(width);
    for (LONG x = visible.left; x < visible.right; ++x) {
      const double sx0 = ax.src0 + ax.scale * (static_cast<double>(x) - ax.dst0), sx1 = sx0 + ax.scale;
      columns[static_cast<size_t>(x - visible.left)] = Inside(std::floor((sx0 + sx1) / 2), 0, sw - 1);
    }
    const auto [lo, hi] = std::minmax_element(columns.begin(), columns.end());
    first_column = *lo;
    last_column = *hi;
  }
  const size_t reach = static_cast<size_t>(last_column - first_column) + 1;
  const bool whole_rows = iMode != HALFTONE && reach <= 2 * width + 16;
  std::vector<ULONG> source_row(whole_rows ? reach : 0), out_row(width);
  LONG loaded = -1;
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const double sy0 = ay.src0 + ay.scale * (static_cast<double>(y) - ay.dst0), sy1 = sy0 + ay.scale;
    if (iMode != HALFTONE) {
      const LONG sy = Inside(std::floor((sy0 + sy1) / 2), 0, sh - 1);
      if (whole_rows) {
        if (sy != loaded) ReadPixels(psoSrc, first_column, sy, source_row.data(), reach);
        loaded = sy;
        for (size_t i = 0; i < width; ++i) out_row[i] = translate(source_row[static_cast<size_t>(columns[i] - first_column)]);
      } else {
        for (size_t i = 0; i < width; ++i) out_row[i] = translate(ReadPixel(psoSrc, columns[i], sy));
      }
      WritePixels(so, 0, y - visible.top, out_row.data(), width);
      continue;
    }
    for (LONG x = visible.left; x < visible.right; ++x) {
      const double sx0 = ax.src0 + ax.scale * (static_cast<double>(x) - ax.dst0), sx1 = sx0 + ax.scale;
      ULONG pixel;
      // The average of the source pixels the target pixel covers (at least the one under its centre).
      // Only pixels of the source count, so a source rectangle far beyond it costs no more.
      LONG x0 = Inside(std::floor(std::min(sx0, sx1)), 0, sw - 1), x1 = Inside(std::ceil(std::max(sx0, sx1)), 0, sw);
      LONG y0 = Inside(std::floor(std::min(sy0, sy1)), 0, sh - 1), y1 = Inside(std::ceil(std::max(sy0, sy1)), 0, sh);
      if (x1 <= x0) x1 = x0 + 1;
      if (y1 <= y0) y1 = y0 + 1;
      ULONG r = 0, g = 0, b = 0, n = 0;
      for (LONG yy = y0; yy < y1; ++yy)
        for (LONG xx = x0; xx < x1; ++xx) {
          const COLORREF c = source_rgb(xx, yy);
          r += GetRValue(c);
          g += GetGValue(c);
          b += GetBValue(c);
          ++n;
        }
      const COLORREF average = RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
      // A black-and-white target shows grey as an ordered dither, aligned with the page.
      if (mono) {
        const LONG hx = x - (pptlHTOrg ? pptlHTOrg->x : 0), hy = y - (pptlHTOrg ? pptlHTOrg->y : 0);
        const ULONG luminance = (299 * GetRValue(average) + 587 * GetGValue(average) + 114 * GetBValue(average)) / 1000;
        const ULONG threshold = kBayer[((hy % 4) + 4) % 4][((hx % 4) + 4) % 4] * 16 + 8;
        pixel = palette->FromRgb(luminance >= threshold ? RGB(255, 255, 255) : RGB(0, 0, 0));
      } else {
        pixel = palette->FromRgb(average);
      }
      out_row[static_cast<size_t>(x - visible.left)] = pixel;
    }
    WritePixels(so, 0, y - visible.top, out_row.data(), width);
  }
  POINTL origin{0, 0};
  POINTL mask_origin{0, 0};
  if (pptlMask)
    mask_origin = POINTL{Inside(static_cast<double>(pptlMask->x) + visible.left - ax.dst0, INT_MIN, INT_MAX),
                         Inside(static_cast<double>(pptlMask->y) + visible.top - ay.dst0, INT_MIN, INT_MAX)};
  const BOOL ok = EngBitBlt(psoDest, so, psoMask, pco, nullptr, &visible, &origin, &mask_origin, pbo, nullptr, rop4);
  EngUnlockSurface(so);
  EngDeleteSurface(temp);
  return ok;
}

WINSIM_API BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                       XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                       RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, nullptr,
                          psoMask ? 0xCCAA : 0xCCCC);
}
