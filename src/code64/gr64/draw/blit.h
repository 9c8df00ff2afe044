// The common bitmap path of the blit entry points and of the band output: a source bitmap
// brought into a form the display list can carry (depth, size, mirroring, masks) and written as
// bitmap records.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;
struct RowSpan;

// `drawn` is given for a band of a page that starts white, copied as it is: its white rows are
// left out when its own rows are written out as they are (DListPutDrawnRows), and `drawn` gets
// the rows of the source that may not be white when it returns: every row of it otherwise.
BOOL GrBitmapBlit(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjustment, POINTL* halftone_origin,
                  RECTL* target, RECTL* source_rect, SURFOBJ* mask, POINTL* mask_point, ROP4 rop4,
                  std::uint32_t extra_flags, RowSpan* drawn = nullptr);
// A locked top-down work bitmap associated with the instance's device, or null.
SURFOBJ* GrCreateWorkBitmap(Pdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format);
void GrDeleteWorkBitmap(SURFOBJ* so, HSURF handle);
// Row size of a bitmap of `width` pixels: whole bytes, rounded up to 4.
std::uint32_t GrBitmapRowBytes(ULONG format, LONG width);

}  // namespace zema::gr
