// The source and destination rectangles of a block transfer, one axis at a time.
#include "gdi/blit_geometry.h"

#include <algorithm>

namespace winsim::gdi {
namespace {

using Wide = __int128;

// a * b / c rounded to the nearest, for a, b >= 0 and c > 0.
std::int64_t Scale(std::int64_t a, std::int64_t b, std::int64_t c) {
  return static_cast<std::int64_t>((Wide{a} * b + c / 2) / c);
}

// One axis: the destination [d, d + dw) shows the source [s, s + sw); a difference of sign
// mirrors it. The source is cut to [0, extent), the destination to the device space.
bool MapAxis(std::int64_t d, std::int64_t dw, std::int64_t s, std::int64_t sw, std::int64_t extent, LONG* d0, LONG* d1,
             LONG* s0, LONG* s1) {
  if (dw == 0 || sw == 0 || extent <= 0) return false;
  const bool mirror = (dw < 0) != (sw < 0);
  const std::int64_t s_lo = std::min(s, s + sw), s_hi = std::max(s, s + sw);
  const std::int64_t d_lo = std::min(d, d + dw), d_hi = std::max(d, d + dw);
  const std::int64_t span_s = s_hi - s_lo, span_d = d_hi - d_lo;
  // Where a source edge lands, counted from the destination's low edge.
  auto to_dst = [&](std::int64_t c) { return d_lo + Scale(mirror ? s_hi - c : c - s_lo, span_d, span_s); };
  auto to_src = [&](std::int64_t x) {
    const std::int64_t along = Scale(x - d_lo, span_s, span_d);
    return mirror ? s_hi - along : s_lo + along;
  };
  std::int64_t c_lo = std::max<std::int64_t>(s_lo, 0), c_hi = std::min(s_hi, extent);
  if (c_lo >= c_hi) return false;
  std::int64_t n_lo = std::min(to_dst(c_lo), to_dst(c_hi)), n_hi = std::max(to_dst(c_lo), to_dst(c_hi));
  if (n_lo < -kDeviceCoordinateLimit || n_hi > kDeviceCoordinateLimit) {
    n_lo = std::max(n_lo, -kDeviceCoordinateLimit);
    n_hi = std::min(n_hi, kDeviceCoordinateLimit);
    if (n_lo >= n_hi) return false;
    const std::int64_t a = to_src(n_lo), b = to_src(n_hi);
    c_lo = std::max(c_lo, std::min(a, b));
    c_hi = std::min(c_hi, std::max(a, b));
    if (c_lo >= c_hi) return false;
  }
  if (n_lo >= n_hi) return false;
  *d0 = static_cast<LONG>(mirror ? n_hi : n_lo);
  *d1 = static_cast<LONG>(mirror ? n_lo : n_hi);
  *s0 = static_cast<LONG>(c_lo);
  *s1 = static_cast<LONG>(c_hi);
  return true;
}

}  // namespace

RECTL DeviceRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  return RECTL{ClampDevice(x), ClampDevice(y), ClampDevice(x + width), ClampDevice(y + height)};
}

bool MapBlit(std::int64_t dst_x, std::int64_t dst_y, std::int64_t dst_w, std::int64_t dst_h, std::int64_t src_x,
             std::int64_t src_y, std::int64_t src_w, std::int64_t src_h, SIZEL source_size, BlitGeometry* out) {
  return MapAxis(dst_x, dst_w, src_x, src_w, source_size.cx, &out->dst.left, &out->dst.right, &out->src.left,
                 &out->src.right) &&
         MapAxis(dst_y, dst_h, src_y, src_h, source_size.cy, &out->dst.top, &out->dst.bottom, &out->src.top,
                 &out->src.bottom);
}

}  // namespace winsim::gdi
