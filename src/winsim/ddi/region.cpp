// Region arithmetic by bands, clip objects and their enumeration.
#include "ddi/region.h"

#include "ddi/path.h"
#include "winsim/errors.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace winsim::ddi {
namespace {

using Intervals = std::vector<std::pair<LONG, LONG>>;

// The intervals of x that the rectangles cover between y0 and y1, sorted and disjoint. Only
// rectangles spanning the whole band count, so y0 and y1 must be neighbouring cuts taken from all
// tops and bottoms; a rectangle ending within the band would be lost.
Intervals BandIntervals(const std::vector<RECTL>& rects, LONG y0, LONG y1) {
  Intervals out;
  for (const RECTL& r : rects)
    if (r.top <= y0 && r.bottom >= y1 && r.left < r.right) out.emplace_back(r.left, r.right);
  std::sort(out.begin(), out.end());
  Intervals merged;
  for (auto& iv : out) {
    // Sorting by left end means only the last merged interval can meet the next. Touching ones
    // join too, as right ends are exclusive: [0,5) and [5,9) become [0,9).
    if (!merged.empty() && iv.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, iv.second);
    else
      merged.push_back(iv);
  }
  return merged;
}

bool Inside(const Intervals& ivs, LONG x) {
  for (auto& iv : ivs)
    if (x >= iv.first && x < iv.second) return true;
  return false;
}

// Cuts the row at every interval end. Between two neighbouring cuts neither operand changes, so
// testing the left cut decides the whole piece. With a = [0,10) and b = [5,15) the cuts are 0, 5,
// 10, 15; mode 4 keeps [0,5), and mode 3 keeps [0,5) and [10,15).
Intervals CombineIntervals(const Intervals& a, const Intervals& b, int mode) {
  std::vector<LONG> xs;
  for (auto& iv : a) xs.insert(xs.end(), {iv.first, iv.second});
  for (auto& iv : b) xs.insert(xs.end(), {iv.first, iv.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Intervals out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const bool in_a = Inside(a, xs[i]), in_b = Inside(b, xs[i]);
    bool in = false;
    switch (mode) {
      case 1: in = in_a && in_b; break;   // RGN_AND
      case 2: in = in_a || in_b; break;   // RGN_OR
      case 3: in = in_a != in_b; break;   // RGN_XOR
      case 4: in = in_a && !in_b; break;  // RGN_DIFF
      default: in = in_a; break;          // RGN_COPY
    }
    if (!in) continue;
    // Pieces that touch are joined, so equal coverage gives equal intervals whatever the cuts
    // were. Combine relies on this when it compares bands.
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

}  // namespace

// An empty or inverted rectangle gives a region without rectangles.
Region::Region(const RECTL& r) {
  if (r.left < r.right && r.top < r.bottom) rects_.push_back(r);
}

// Splits the plane into bands at every top and bottom of both operands and combines each band on
// its own. The result is disjoint, ordered by top and then left, with bands as tall and intervals
// as wide as they can be.
Region Region::Combine(const Region& a, const Region& b, int mode) {
  std::vector<LONG> ys;
  for (const auto* region : {&a, &b})
    for (const RECTL& r : region->rects_) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  Intervals previous;
  size_t previous_start = 0;
  LONG previous_bottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Intervals band = CombineIntervals(BandIntervals(a.rects_, ys[i], ys[i + 1]), BandIntervals(b.rects_, ys[i], ys[i + 1]), mode);
    // A band equal to the one right above it only makes that one taller.
    if (!band.empty() && band == previous && previous_bottom == ys[i]) {
      // Rows 0 to 5 and 5 to 9 with the same interval [0,10) end as one rectangle with bottom 9.
      // Every rectangle since previous_start belongs to that band, so all of them are stretched.
      for (size_t k = previous_start; k < out.rects_.size(); ++k) out.rects_[k].bottom = ys[i + 1];
      previous_bottom = ys[i + 1];
      continue;
    }
    previous_start = out.rects_.size();
    for (auto& iv : band) out.rects_.push_back(RECTL{iv.first, ys[i], iv.second, ys[i + 1]});
    // An empty band is remembered too, so equal bands on either side of a gap stay apart.
    previous = std::move(band);
    previous_bottom = ys[i + 1];
  }
  return out;
}

RECTL Region::bounds() const {
  if (rects_.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = rects_.front();
  for (const RECTL& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Moving all rectangles equally keeps their order and banding, so nothing is recombined.
Region Region::Offset(LONG dx, LONG dy) const {
  Region out = *this;
  for (RECTL& r : out.rects_) r = RECTL{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  return out;
}

// Compares the lists in order. Combine gives the same list for the same area, so for its results
// this is equality of area.
bool Region::operator==(const Region& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECTL &a = rects_[i], &b = other.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

// The region is cut to the surface first, so a single rectangle reaching all four edges means that
// nothing is clipped. An empty region becomes DC_RECT with zero bounds, for which ClipRects
// returns no rectangles.
std::unique_ptr<ClipObject> MakeClip(const Region& region, const RECTL& surface_bounds) {
  static std::atomic<ULONG> uniq{1};
  auto clip = std::make_unique<ClipObject>();
  clip->region = Region::Combine(region, Region(surface_bounds), 1);
  clip->co.iUniq = uniq++;
  clip->co.rclBounds = clip->region.bounds();
  clip->co.iMode = TC_RECTANGLES;
  const size_t n = clip->region.rects().size();
  clip->co.iFComplexity = n <= 1 ? FC_RECT : n <= 4 ? FC_RECT4 : FC_COMPLEX;
  const RECTL& b = clip->co.rclBounds;
  const bool whole = n == 1 && b.left <= surface_bounds.left && b.top <= surface_bounds.top &&
                     b.right >= surface_bounds.right && b.bottom >= surface_bounds.bottom;
  clip->co.iDComplexity = whole ? DC_TRIVIAL : n <= 1 ? DC_RECT : DC_COMPLEX;
  clip->order = clip->region.rects();
  return clip;
}

// No clip, or a trivial one, gives the bound itself. A CLIPOBJ that is not a live engine object is
// known only by its rclBounds, so the cast pointer is followed only after IsLive has passed.
std::vector<RECTL> ClipRects(CLIPOBJ* co, const RECTL& bound) {
  std::vector<RECTL> source;
  auto* clip = reinterpret_cast<ClipObject*>(co);
  if (!co || co->iDComplexity == DC_TRIVIAL)
    source.push_back(bound);
  else if (co->iDComplexity == DC_RECT || !IsLive(co, kClipTag))
    source.push_back(co->rclBounds);
  else
    source = clip->region.rects();
  std::vector<RECTL> out;
  for (const RECTL& r : source) {
    RECTL c{std::max(r.left, bound.left), std::max(r.top, bound.top), std::min(r.right, bound.right),
            std::min(r.bottom, bound.bottom)};
    if (c.left < c.right && c.top < c.bottom) out.push_back(c);
  }
  return out;
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

// Restarts the enumeration in the requested order. The count is returned only when it is within
// cLimit; with more rectangles the result is DDI_ERROR, yet the enumeration is set up and
// CLIPOBJ_bEnum can walk it.
WINSIM_API ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit) {
  auto* clip = reinterpret_cast<ClipObject*>(pco);
  if (!IsLive(pco, kClipTag) || iType != CT_RECTANGLES) return DDI_ERROR;
  clip->order = clip->region.rects();
  const bool up = (iDirection & CD_UPWARDS) && iDirection != CD_ANY;
  const bool left = (iDirection & CD_LEFTWARDS) && iDirection != CD_ANY;
  std::sort(clip->order.begin(), clip->order.end(), [&](const RECTL& a, const RECTL& b) {
    if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
    return left ? a.left > b.left : a.left < b.left;
  });
  clip->next = 0;
  return clip->order.size() <= cLimit ? static_cast<ULONG>(clip->order.size()) : DDI_ERROR;
}

// Returns TRUE while rectangles remain after this batch, so the last batch arrives together with
// FALSE and c must be read either way. Five rectangles with room for two come as 2 and TRUE, 2 and
// TRUE, 1 and FALSE.
WINSIM_API BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  auto* clip = reinterpret_cast<ClipObject*>(pco);
  if (!IsLive(pco, kClipTag) || !pul || cj < sizeof(ENUMRECTS)) return FALSE;
  auto* out = reinterpret_cast<ENUMRECTS*>(pul);
  const size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  const size_t n = std::min(room, clip->order.size() - clip->next);
  if (n) std::memcpy(reinterpret_cast<BYTE*>(pul) + offsetof(ENUMRECTS, arcl), clip->order.data() + clip->next, n * sizeof(RECTL));
  out->c = static_cast<ULONG>(n);
  clip->next += n;
  return clip->next < clip->order.size();
}

// The clip region's outline: every rectangle of the region a closed figure, in 28.4; the
// rectangles are disjoint, so either fill rule covers exactly the region.
WINSIM_API PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  if (!pco) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* clip = reinterpret_cast<ClipObject*>(pco);
  std::vector<RECTL> rects;
  if (pco->iDComplexity == DC_COMPLEX && IsLive(pco, kClipTag))
    rects = clip->region.rects();
  else
    rects.push_back(pco->rclBounds);
  PathBuilder builder;
  auto fix = [](LONG x, LONG y) {
    // The limit keeps the product within 32 bits: 0x7FFFFFF * 16 is 0x7FFFFFF0. A coordinate of
    // 100 becomes 1600.
    auto clamp = [](LONG v) { return static_cast<FIX>(std::clamp<LONG>(v, -0x7FFFFFF, 0x7FFFFFF) * 16); };
    return POINTFIX{clamp(x), clamp(y)};
  };
  for (const RECTL& r : rects) {
    builder.MoveTo(fix(r.left, r.top));
    builder.LineTo(fix(r.right, r.top));
    builder.LineTo(fix(r.right, r.bottom));
    builder.LineTo(fix(r.left, r.bottom));
    builder.Close();
  }
  auto path = builder.Finish();
  // Ownership passes to the caller, which holds only the address of the embedded PATHOBJ; the mark
  // records that the path comes back through EngDeletePath.
  path->engine_owned = true;
  return &path.release()->po;
}
