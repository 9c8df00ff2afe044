// GDI's choice for each drawing primitive: the driver's entry when the surface hooks it, the
// engine otherwise. On an engine bitmap the engine draws itself; on a device surface (no bits)
// the engine works out the pixels and hands them to the driver as rectangles through DrvBitBlt,
// the one drawing call every device surface hooks.
#pragma once

#include <vector>

#include "ddi/engine.h"
#include "gdi/dc.h"

namespace winsim::gdi {

BOOL DispatchBitBlt(Frame& f, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* dst, POINTL* src_origin,
                    POINTL* mask_origin, BRUSHOBJ* bo, POINTL* brush_origin, ROP4 rop4);
BOOL DispatchStretchBlt(Frame& f, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* dst, RECTL* src_rect, ULONG mode,
                        BRUSHOBJ* bo, ROP4 rop4);
BOOL DispatchFillPath(Frame& f, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* brush_origin, MIX mix, FLONG options);
BOOL DispatchStrokePath(Frame& f, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* brush_origin, LINEATTRS* la, MIX mix);
BOOL DispatchStrokeAndFillPath(Frame& f, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* stroke, LINEATTRS* la, BRUSHOBJ* fill,
                               POINTL* brush_origin, MIX mix, FLONG options);
BOOL DispatchTextOut(Frame& f, STROBJ* so, FONTOBJ* fo, CLIPOBJ* co, RECTL* opaque_rect, BRUSHOBJ* fore,
                     BRUSHOBJ* opaque, POINTL* origin, MIX mix);
// Pixels the engine worked out (a fill, a stroke, glyphs) painted with a brush and a ROP3.
BOOL DispatchSpans(Frame& f, const std::vector<ddi::Span>& spans, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* brush_origin,
                   BYTE rop3);

}  // namespace winsim::gdi
