// Cutting the rectangles of a bitmap blit, one axis at a time, in 64-bit arithmetic.
#include "draw/blit_cut.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace zema::gr {
namespace {

// The destination [d0, d1) shows the source [s0, s1), linearly; d1 < d0 on a mirrored axis.
struct Axis {
  std::int64_t d0, d1, s0, s1;
};

// The destination coordinate of source coordinate s (or back, with the roles swapped).
std::int64_t Along(std::int64_t s, std::int64_t s0, std::int64_t s1, std::int64_t d0, std::int64_t d1) {
  const __int128 num = static_cast<__int128>(s - s0) * (d1 - d0);
  const __int128 den = s1 - s0;
  // Rounded to the nearest, whatever the signs.
  __int128 q = num / den;
  const __int128 r = num % den;
  if (2 * (r < 0 ? -r : r) >= (den < 0 ? -den : den)) q += ((num < 0) != (den < 0)) ? -1 : 1;
  return d0 + static_cast<std::int64_t>(q);
}

bool Cut(Axis& a, std::int64_t extent) {
  if (a.s1 < a.s0) {
    std::swap(a.s0, a.s1);
    std::swap(a.d0, a.d1);
  }
  if (a.s0 == a.s1 || a.d0 == a.d1 || extent <= 0) return false;
  // The source inside the bitmap.
  const std::int64_t s0 = std::max<std::int64_t>(a.s0, 0), s1 = std::min(a.s1, extent);
  if (s0 >= s1) return false;
  Axis cut{Along(s0, a.s0, a.s1, a.d0, a.d1), Along(s1, a.s0, a.s1, a.d0, a.d1), s0, s1};
  // The destination inside the device space.
  const std::int64_t lo = std::min(cut.d0, cut.d1), hi = std::max(cut.d0, cut.d1);
  if (lo < -kDeviceCoordinateLimit || hi > kDeviceCoordinateLimit) {
    const std::int64_t new_lo = std::max<std::int64_t>(lo, -kDeviceCoordinateLimit);
    const std::int64_t new_hi = std::min<std::int64_t>(hi, kDeviceCoordinateLimit);
    if (new_lo >= new_hi) return false;
    const bool mirrored = cut.d1 < cut.d0;
    const std::int64_t e0 = mirrored ? new_hi : new_lo, e1 = mirrored ? new_lo : new_hi;
    const std::int64_t t0 = Along(e0, cut.d0, cut.d1, cut.s0, cut.s1), t1 = Along(e1, cut.d0, cut.d1, cut.s0, cut.s1);
    cut = Axis{e0, e1, std::clamp(std::min(t0, t1), s0, s1), std::clamp(std::max(t0, t1), s0, s1)};
  }
  if (cut.d0 == cut.d1 || cut.s0 >= cut.s1) return false;
  a = cut;
  return true;
}

}  // namespace

bool GrCutBlit(SURFOBJ* source_bitmap, RECTL* target, RECTL* source) {
  if (!source_bitmap || !target || !source) return false;
  Axis x{target->left, target->right, source->left, source->right};
  Axis y{target->top, target->bottom, source->top, source->bottom};
  if (!Cut(x, source_bitmap->sizlBitmap.cx) || !Cut(y, source_bitmap->sizlBitmap.cy)) return false;
  *target = RECTL{static_cast<LONG>(x.d0), static_cast<LONG>(y.d0), static_cast<LONG>(x.d1), static_cast<LONG>(y.d1)};
  *source = RECTL{static_cast<LONG>(x.s0), static_cast<LONG>(y.s0), static_cast<LONG>(x.s1), static_cast<LONG>(y.s1)};
  return true;
}

bool GrCutCopy(SURFOBJ* source_bitmap, RECTL* target, const POINTL* from, RECTL* source) {
  if (!source_bitmap || !target || !source) return false;
  const POINTL at = from ? *from : POINTL{0, 0};
  // An unscaled copy is never mirrored: an inverted target is put in order first.
  const std::int64_t left = std::min(target->left, target->right), right = std::max(target->left, target->right);
  const std::int64_t top = std::min(target->top, target->bottom), bottom = std::max(target->top, target->bottom);
  Axis x{left, right, at.x, at.x + (right - left)};
  Axis y{top, bottom, at.y, at.y + (bottom - top)};
  if (!Cut(x, source_bitmap->sizlBitmap.cx) || !Cut(y, source_bitmap->sizlBitmap.cy)) return false;
  *target = RECTL{static_cast<LONG>(x.d0), static_cast<LONG>(y.d0), static_cast<LONG>(x.d1), static_cast<LONG>(y.d1)};
  *source = RECTL{static_cast<LONG>(x.s0), static_cast<LONG>(y.s0), static_cast<LONG>(x.s1), static_cast<LONG>(y.s1)};
  return true;
}

}  // namespace zema::gr
