// Path building, enumeration and flattening.
#include "ddi/path.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

// The side of the window a point lies beyond (with the same pixel around it): 1 left, 2 right,
// 3 above, 4 below; 0 for none.
int SideBeyond(PointF p, const RECTL& window) {
  if (p.x < window.left - 1) return 1;
  if (p.x > window.right + 1) return 2;
  if (p.y < window.top - 1) return 3;
  if (p.y > window.bottom + 1) return 4;
  return 0;
}

// The points of one figure. A point that ends a part of a curve beyond the window is loose: a
// run of such points beyond one side of the window is kept as its first and last point, as the
// lines between them lie beyond that side too and cross the window's rows as the run does.
class FigureSink {
 public:
  FigureSink(std::vector<PointF>& points, const RECTL& window) : points_(points), window_(window) {}
  void Add(PointF p, bool loose) {
    const size_t n = points_.size();
    if (loose && last_loose_ && n >= 2) {
      const int side = SideBeyond(p, window_);
      if (side != 0 && SideBeyond(points_[n - 1], window_) == side && SideBeyond(points_[n - 2], window_) == side) {
        points_.back() = p;
        return;
      }
    }
    points_.push_back(p);
    last_loose_ = loose;
  }

 private:
  std::vector<PointF>& points_;
  const RECTL& window_;
  bool last_loose_ = false;
};

// A cubic Bézier cut into `steps` lines of equal parameter steps. Each point is worked out the
// same way whichever window the curve is flattened for, so the lines on a band are those of the
// whole page.
struct Curve {
  PointF p[4];
  int steps;

  PointF At(int i) const {
    const double t = static_cast<double>(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return PointF{a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
  }
  // The curve's polar form: de Casteljau's steps with a parameter of their own each.
  PointF Blossom(double r, double s, double t) const {
    auto mix = [](PointF a, PointF b, double k) { return PointF{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k}; };
    const PointF q0 = mix(p[0], p[1], r), q1 = mix(p[1], p[2], r), q2 = mix(p[2], p[3], r);
    return mix(mix(q0, q1, s), mix(q1, q2, s), t);
  }
  // Whether the part between steps i0 and i1 lies beside the window: the control points of that
  // part hold it in their hull.
  bool PartOutside(int i0, int i1, const RECTL& window) const {
    const double t0 = static_cast<double>(i0) / steps, t1 = static_cast<double>(i1) / steps;
    return OutsideWindow(Blossom(t0, t0, t0), Blossom(t0, t0, t1), Blossom(t0, t1, t1), Blossom(t1, t1, t1), window);
  }
};

// Parts this short are flattened point by point without looking at their hull.
constexpr int kPartSteps = 8;

// The lines of steps i0 to i1: a part beside the window gives only its end, so a curve that
// crosses a band costs the lines on the band and a few hull tests, not all its lines.
void FlattenPart(const Curve& curve, int i0, int i1, const RECTL& window, FigureSink& sink) {
  if (curve.PartOutside(i0, i1, window)) {
    sink.Add(curve.At(i1), true);
    return;
  }
  if (i1 - i0 <= kPartSteps) {
    for (int i = i0 + 1; i <= i1; ++i) sink.Add(curve.At(i), false);
    return;
  }
  const int middle = i0 + (i1 - i0) / 2;
  FlattenPart(curve, i0, middle, window, sink);
  FlattenPart(curve, middle, i1, window, sink);
}

// Subdivides a cubic Bézier into enough lines that no line strays more than a fraction of a
// pixel, and no more than `most`.
void FlattenBezier(PointF p0, PointF p1, PointF p2, PointF p3, int most, const RECTL& window, FigureSink& sink) {
  if (OutsideWindow(p0, p1, p2, p3, window)) {
    sink.Add(p3, true);
    return;
  }
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
  const int steps = static_cast<int>(std::clamp(std::ceil(std::sqrt(length) * 2), 1.0, static_cast<double>(most)));
  FlattenPart(Curve{{p0, p1, p2, p3}, steps}, 0, steps, window, sink);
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
  std::unique_ptr<FigureSink> sink;
  for (const PathRecord& r : path->records) {
    size_t i = 0;
    if ((r.flags & PD_BEGINSUBPATH) || figures.empty()) {
      figures.push_back(Figure{{}, false});
      sink = std::make_unique<FigureSink>(figures.back().points, window);
      sink->Add(ToPixels(r.points.front()), false);
      i = 1;
    }
    auto& points = figures.back().points;
    if (r.flags & PD_BEZIERS) {
      // The curve starts at the figure's last point, which a later curve's point may replace.
      for (; i + 2 < r.points.size(); i += 3)
        FlattenBezier(points.back(), ToPixels(r.points[i]), ToPixels(r.points[i + 1]), ToPixels(r.points[i + 2]), most,
                      window, *sink);
    } else {
      for (; i < r.points.size(); ++i) sink->Add(ToPixels(r.points[i]), false);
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
