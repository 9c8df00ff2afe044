// Where a block transfer's source lands on the device, as GDI works it out before it calls a
// driver: the source rectangle well ordered and cut to the source bitmap, the destination cut
// with it and mirrored on each axis where the signs of the source and destination extents
// differ, everything computed in 64 bits and kept inside the device coordinate space.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace winsim::gdi {

// GDI's device coordinates are 28-bit: wider values are clamped to this range, so that offsets
// into bands and 28.4 fixed-point conversions cannot overflow.
inline constexpr std::int64_t kDeviceCoordinateLimit = (std::int64_t{1} << 27) - 1;

inline LONG ClampDevice(std::int64_t value) {
  return static_cast<LONG>(value < -kDeviceCoordinateLimit  ? -kDeviceCoordinateLimit
                           : value > kDeviceCoordinateLimit ? kDeviceCoordinateLimit
                                                            : value);
}

// A rectangle from a corner and signed extents, kept in device space (ordered as given).
RECTL DeviceRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

struct BlitGeometry {
  RECTL dst{};  // inverted on an axis that is mirrored
  RECTL src{};  // well ordered, inside the source bitmap
};

// Maps a source rectangle (corner and signed extents, in the source bitmap's top-down pixels)
// onto a destination (corner and signed extents). False when nothing of the source lies inside
// the bitmap of `source_size`, or the destination is empty: nothing is drawn.
bool MapBlit(std::int64_t dst_x, std::int64_t dst_y, std::int64_t dst_w, std::int64_t dst_h, std::int64_t src_x,
             std::int64_t src_y, std::int64_t src_w, std::int64_t src_h, SIZEL source_size, BlitGeometry* out);

}  // namespace winsim::gdi
