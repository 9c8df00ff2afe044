// The rectangles of a bitmap blit brought into a form the display list can carry: the source
// well ordered (a mirrored source mirrors the destination instead) and cut to the source bitmap,
// the destination cut with it, and both kept inside the device coordinate space so that no
// extent or bounding rectangle overflows 32 bits.
#pragma once

#include "winsim/ddi.h"

namespace zema::gr {

// Device coordinates beyond this magnitude are cut away (GDI's own device space is 28-bit).
inline constexpr LONG kDeviceCoordinateLimit = (1 << 27) - 1;

// Cuts `target` (inverted on a mirrored axis) and `source` alike; false when nothing is left to
// draw.
bool GrCutBlit(SURFOBJ* source_bitmap, RECTL* target, RECTL* source);
// The source rectangle of an unscaled copy: `from` plus the target's extents, computed in 64 bits;
// then cut as GrCutBlit cuts.
bool GrCutCopy(SURFOBJ* source_bitmap, RECTL* target, const POINTL* from, RECTL* source);

}  // namespace zema::gr
