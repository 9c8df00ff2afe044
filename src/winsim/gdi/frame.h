// Engine objects of a drawing call for one frame (the whole page, or one band): coordinates
// shifted to the surface, the DC's clip cut to the frame, brushes and pens realised for it.
#pragma once

#include <memory>
#include <optional>

#include "ddi/brush.h"
#include "ddi/path.h"
#include "ddi/region.h"
#include "gdi/blit_geometry.h"
#include "gdi/dc.h"

namespace winsim::gdi {

std::unique_ptr<ddi::ClipObject> FrameClip(const Frame& f, const std::optional<ddi::Region>& clip);
// Points beyond the device coordinate space are clamped to it, so the 28.4 form holds them.
inline POINTFIX ToFix(const Frame& f, LONG x, LONG y) {
  return POINTFIX{ClampDevice(std::int64_t{x} - f.origin.x) * 16, ClampDevice(std::int64_t{y} - f.origin.y) * 16};
}
inline RECTL ToSurface(const Frame& f, const RECTL& r) {
  return RECTL{r.left - f.origin.x, r.top - f.origin.y, r.right - f.origin.x, r.bottom - f.origin.y};
}

// The line attributes of a pen, with the style array they point into.
struct PenAttributes {
  LINEATTRS la{};
  std::vector<FLOAT_LONG> style;
};
void MakeLineAttributes(const LogicalPen& pen, PenAttributes& out);

inline MIX MixOf(int rop2) { return static_cast<MIX>(rop2 | rop2 << 8); }

}  // namespace winsim::gdi
