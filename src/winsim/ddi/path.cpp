// Path building, enumeration and flattening.
#include "ddi/path.h"

#include <algorithm>
#include <cmath>

namespace winsim::ddi {
namespace {

PathObject* PathFromObj(PATHOBJ* po) {
  auto* object = reinterpret_cast<PathObject*>(po);
  return IsLive(po, kPathTag) ? object : nullptr;
}

PointF ToPixels(POINTFIX p) { return PointF{p.x / 16.0, p.y / 16.0}; }

// All the lines the curves of one path are flattened into, whatever their number and length.
constexpr int kPathLines = 1 << 20;

// A curve lies inside the hull of its control points: when they all lie on one side of the
// window, no pixel of the curve is drawn and its chord crosses the window's rows as the curve
// does, so the chord stands in for it.
bool OutsideWindow(PointF p0, PointF p1, PointF p2, PointF p3, const RECTL& window) {
  const double left = std::min({p0.x, p1.x, p2.x, p3.x}), right = std::max({p0.x, p1.x, p2.x, p3.x});
  const double top = std::min({p0.y, p1.y, p2.y, p3.y}), bottom = std::max({p0.y, p1.y, p2.y, p3.y});
  // A pixel is drawn when its centre is covered, so a pixel's width around the window counts.
  return right < window.left - 1 || left > window.right + 1 || bottom < window.top - 1 || top > window.bottom + 1;
}

// Subdivides a cubic Bézier into enough lines that no line strays more than a fraction of a
// pixel, and no more than `most`.
void FlattenBezier(PointF p0, PointF p1, PointF p2, PointF p3, int most, const RECTL& window, std::vector<PointF>& out) {
  if (OutsideWindow(p0, p1, p2, p3, window)) {
    out.push_back(p3);
    return;
  }
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
  const int steps = static_cast<int>(std::clamp(std::ceil(std::sqrt(length) * 2), 1.0, static_cast<double>(most)));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back(PointF{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

}  // namespace

void PathBuilder::Append(FLONG kind, std::initializer_list<POINTFIX> points) {
  if (!records_.empty() && !(records_.back().flags & PD_ENDSUBPATH) && (records_.back().flags & PD_BEZIERS) == kind) {
    records_.back().points.insert(records_.back().points.end(), points);
    return;
  }
  records_.push_back(PathRecord{kind, points});
}

void PathBuilder::MoveTo(POINTFIX p) {
  if (open_) records_.back().flags |= PD_ENDSUBPATH;
  records_.push_back(PathRecord{PD_BEGINSUBPATH | PD_RESETSTYLE, {p}});
  open_ = true;
  start_ = p;
}

void PathBuilder::LineTo(POINTFIX p) {
  if (!open_) MoveTo(start_);
  Append(0, {p});
}

void PathBuilder::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  if (!open_) MoveTo(start_);
  // A subpath that begins with a curve keeps its start point in the curve's record.
  PathRecord& last = records_.back();
  if ((last.flags & PD_BEGINSUBPATH) && last.points.size() == 1 && !(last.flags & PD_BEZIERS)) {
    last.flags |= PD_BEZIERS;
    last.points.insert(last.points.end(), {c1, c2, end});
    return;
  }
  Append(PD_BEZIERS, {c1, c2, end});
}

void PathBuilder::Close() {
  if (!open_) return;
  records_.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
  open_ = false;
}

std::unique_ptr<PathObject> PathBuilder::Finish() {
  if (open_) records_.back().flags |= PD_ENDSUBPATH;
  open_ = false;
  auto path = std::make_unique<PathObject>();
  bool integers = true;
  ULONG curves = 0;
  for (const PathRecord& r : records_) {
    const bool bezier = r.flags & PD_BEZIERS;
    if (bezier) path->po.fl |= PO_BEZIERS;
    const size_t points = r.points.size() - ((r.flags & PD_BEGINSUBPATH) ? 1 : 0);
    curves += static_cast<ULONG>(bezier ? points / 3 : points);
    for (const POINTFIX& p : r.points) integers = integers && (p.x & 15) == 0 && (p.y & 15) == 0;
  }
  if (integers) path->po.fl |= PO_ALL_INTEGERS;
  path->po.cCurves = curves;
  path->records = std::move(records_);
  records_.clear();
  return path;
}

std::vector<Figure> Flatten(PATHOBJ* po, const RECTL& window) {
  std::vector<Figure> figures;
  PathObject* path = PathFromObj(po);
  if (!path) return figures;
  const ULONG curves = std::clamp<ULONG>(path->po.cCurves, 1, kPathLines);
  const int most = std::clamp(kPathLines / static_cast<int>(curves), 1, 1024);
  for (const PathRecord& r : path->records) {
    size_t i = 0;
    if ((r.flags & PD_BEGINSUBPATH) || figures.empty()) {
      figures.push_back(Figure{{ToPixels(r.points.front())}, false});
      i = 1;
    }
    auto& points = figures.back().points;
    if (r.flags & PD_BEZIERS) {
      for (; i + 2 < r.points.size(); i += 3)
        FlattenBezier(points.back(), ToPixels(r.points[i]), ToPixels(r.points[i + 1]), ToPixels(r.points[i + 2]), most,
                      window, points);
    } else {
      for (; i < r.points.size(); ++i) points.push_back(ToPixels(r.points[i]));
    }
    if (r.flags & PD_CLOSEFIGURE) figures.back().closed = true;
  }
  return figures;
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API void APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (PathObject* path = PathFromObj(ppo)) path->next = 0;
}

WINSIM_API BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  PathObject* path = PathFromObj(ppo);
  if (!path || !ppd) return FALSE;
  if (path->next >= path->records.size()) {
    *ppd = PATHDATA{0, 0, nullptr};
    return FALSE;
  }
  PathRecord& r = path->records[path->next++];
  *ppd = PATHDATA{r.flags, static_cast<ULONG>(r.points.size()), r.points.data()};
  return path->next < path->records.size();
}

WINSIM_API void APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  PathObject* path = PathFromObj(ppo);
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  bool first = true;
  if (!path) return;
  for (const PathRecord& r : path->records)
    for (const POINTFIX& p : r.points) {
      if (first) {
        *prectfx = RECTFX{p.x, p.y, p.x, p.y};
        first = false;
      }
      prectfx->xLeft = std::min(prectfx->xLeft, p.x);
      prectfx->yTop = std::min(prectfx->yTop, p.y);
      prectfx->xRight = std::max(prectfx->xRight, p.x);
      prectfx->yBottom = std::max(prectfx->yBottom, p.y);
    }
}

WINSIM_API void APIENTRY EngDeletePath(PATHOBJ* ppo) {
  PathObject* path = PathFromObj(ppo);
  if (path && path->engine_owned) delete path;
}
