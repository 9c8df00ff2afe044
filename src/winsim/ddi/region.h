// Regions as sets of rectangles in horizontal bands, and the clip objects GDI makes of them.
#pragma once

#include <memory>
#include <vector>

#include "ddi/engine.h"
#include "ddi/object_table.h"

namespace winsim::ddi {

class WINSIM_API Region {
 public:
  Region() = default;
  explicit Region(const RECTL& rect);
  static Region Combine(const Region& a, const Region& b, int mode);  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF

  const std::vector<RECTL>& rects() const { return rects_; }
  bool empty() const { return rects_.empty(); }
  RECTL bounds() const;
  Region Offset(LONG dx, LONG dy) const;
  bool operator==(const Region&) const;

 private:
  std::vector<RECTL> rects_;  // top to bottom, left to right, disjoint
};

inline constexpr ULONG kClipTag = 0x50494C43;  // 'CLIP'

struct ClipObject {
  CLIPOBJ co{};
  LiveMark live{this, kClipTag};
  Region region;
  std::vector<RECTL> order;  // the rectangles in the enumeration's direction
  size_t next = 0;
};

// The clip object for drawing on a surface of the given bounds through a region; a region that
// covers the whole surface gives a trivial clip.
WINSIM_API std::unique_ptr<ClipObject> MakeClip(const Region& region, const RECTL& surface_bounds);

}  // namespace winsim::ddi
