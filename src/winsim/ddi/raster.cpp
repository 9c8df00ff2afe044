// The engine's fills and strokes of paths. A fill scans the flattened figures with the fill
// rule (a pixel is inside when its centre is). A cosmetic line (one pixel wide) steps from
// pixel to pixel and leaves out the last pixel of an open figure, with its style dashes; a
// geometric line becomes polygons (segment bodies, joins and caps) filled by the winding rule.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "ddi/path.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

struct Edge {
  double x0, y0, x1, y1;
  int direction;
};

Outline Circle(PointF c, double r) {
  Outline p;
  // Clamped before the conversion: a pen may be as wide as the whole 32-bit range.
  const int steps = static_cast<int>(std::clamp(r * 4, 8.0, 256.0));
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * std::numbers::pi * i / steps;
    p.push_back(PointF{c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return p;
}

// Floor and ceiling of a quotient with a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Where spans go as they are made: a run of them at a time, so a line of any length keeps no more
// than one run in memory on its way to the surface.
using SpanSink = std::function<bool(const std::vector<Span>&)>;

// The pixels of a cosmetic line as spans: a pixel next to the last one on its row widens that
// span, so a line along the rows costs a span per row, not one per pixel. The spans go to the
// sink a run at a time: a band's share of a long curve is painted as it is stepped, never held
// whole.
class LineSpans {
 public:
  LineSpans(const SpanSink& sink, const LINEATTRS* la) : sink_(sink) {
    spans_.reserve(kRun);
    // Styles: dashes of the style array in pixels, starting with a dash unless LA_STARTGAP.
    if (la && (la->fl & LA_ALTERNATE)) style_ = {1, 1};
    if (la && (la->fl & LA_STYLED) && la->pstyle && la->cstyle)
      for (ULONG i = 0; i < la->cstyle; ++i) style_.push_back(std::max<LONG>(1, la->pstyle[i].l));
    for (LONG s : style_) period_ += s;
    gap_first_ = la && (la->fl & LA_STARTGAP);
  }

  // The pixel at place `index` along its figure, unless the style leaves a gap there.
  void Add(std::int64_t index, LONG x, LONG y) {
    if (period_ && !Dash(index)) return;
    if (!spans_.empty()) {
      Span& last = spans_.back();
      if (last.y == y && x == last.x1) {
        ++last.x1;
        return;
      }
      if (last.y == y && x == last.x0 - 1) {
        --last.x0;
        return;
      }
    }
    if (spans_.size() == kRun) Flush();
    spans_.push_back(Span{y, x, x + 1});
  }

  // Hands the spans made so far to the sink; false once the sink failed.
  bool Flush() {
    if (!spans_.empty() && ok_) ok_ = sink_(spans_);
    spans_.clear();
    return ok_;
  }

 private:
  bool Dash(std::int64_t index) const {
    std::int64_t pos = index % period_;
    size_t k = 0;
    while (pos >= style_[k]) pos -= style_[k++];
    return (k % 2 == 1) == gap_first_;
  }

  static constexpr size_t kRun = 1 << 16;
  const SpanSink& sink_;
  std::vector<Span> spans_;
  bool ok_ = true;
  std::vector<LONG> style_;
  std::int64_t period_ = 0;
  bool gap_first_ = false;
};

// The pixels of a cosmetic line from a to b, without b, that fall inside `window`; `index`
// counts the line's pixels, inside the window or not. The line steps once along its major axis
// per pixel, and after k steps it has moved floor((2k * minor + major) / (2 * major)) along the
// minor one: the pixels inside the window are found without stepping through those outside,
// so a line reaching far beyond the page costs no more than its pixels on it. From the first
// pixel inside on, the minor move follows by the remainder of that quotient, without a division
// per pixel.
void StepLine(LONG x0, LONG y0, LONG x1, LONG y1, const RECTL& window, std::int64_t& index, LineSpans& out) {
  const std::int64_t dx = std::int64_t{x1} - x0, dy = std::int64_t{y1} - y0;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const std::int64_t major = x_major ? std::abs(dx) : std::abs(dy), minor = x_major ? std::abs(dy) : std::abs(dx);
  const int s_major = (x_major ? dx : dy) < 0 ? -1 : 1, s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t start_major = x_major ? x0 : y0, start_minor = x_major ? y0 : x0;
  const std::int64_t lo_major = x_major ? window.left : window.top, hi_major = (x_major ? window.right : window.bottom) - 1;
  const std::int64_t lo_minor = x_major ? window.top : window.left, hi_minor = (x_major ? window.bottom : window.right) - 1;
  const std::int64_t first_index = index;
  index += major;
  if (major == 0 || lo_major > hi_major || lo_minor > hi_minor) return;
  // The steps k (0 <= k < major) whose coordinate on each axis lies inside the window.
  std::int64_t k0 = 0, k1 = major - 1;
  auto along = [](std::int64_t start, int sign, std::int64_t lo, std::int64_t hi, std::int64_t& from, std::int64_t& to) {
    // start + sign * offset within [lo, hi]
    if (sign > 0) {
      from = lo - start;
      to = hi - start;
    } else {
      from = start - hi;
      to = start - lo;
    }
  };
  std::int64_t from, to;
  along(start_major, s_major, lo_major, hi_major, from, to);
  k0 = std::max(k0, from);
  k1 = std::min(k1, to);
  along(start_minor, s_minor, lo_minor, hi_minor, from, to);
  if (minor == 0) {
    if (from > 0 || to < 0) return;
  } else {
    // floor((2k * minor + major) / (2 * major)) >= from  <=>  k >= ((2 * from - 1) * major) / (2 * minor)
    k0 = std::max(k0, CeilDiv((2 * from - 1) * major, 2 * minor));
    // ... <= to  <=>  k < ((2 * to + 1) * major) / (2 * minor)
    k1 = std::min(k1, CeilDiv((2 * to + 1) * major, 2 * minor) - 1);
  }
  if (k0 > k1) return;
  const std::int64_t step = 2 * minor, whole = 2 * major;
  std::int64_t m = FloorDiv(k0 * step + major, whole);
  std::int64_t rest = k0 * step + major - m * whole;  // in [0, whole)
  for (std::int64_t k = k0; k <= k1; ++k) {
    const LONG a = static_cast<LONG>(start_major + s_major * k), b = static_cast<LONG>(start_minor + s_minor * m);
    out.Add(first_index + k, x_major ? a : b, x_major ? b : a);
    rest += step;  // minor <= major: the quotient grows by one at most
    if (rest >= whole) {
      rest -= whole;
      ++m;
    }
  }
}

bool CosmeticSpans(const std::vector<Figure>& figures, const LINEATTRS* la, const RECTL& window, const SpanSink& sink) {
  LineSpans out(sink, la);
  auto round = [](PointF p) { return POINTL{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))}; };
  for (const Figure& f : figures) {
    std::int64_t index = 0;
    for (size_t i = 0; i + 1 < f.points.size(); ++i) {
      const POINTL a = round(f.points[i]), b = round(f.points[i + 1]);
      StepLine(a.x, a.y, b.x, b.y, window, index, out);
    }
    if (f.closed && f.points.size() > 1) {
      const POINTL a = round(f.points.back()), b = round(f.points.front());
      StepLine(a.x, a.y, b.x, b.y, window, index, out);
    }
    if (f.points.size() == 1) {
      const POINTL p = round(f.points.front());
      if (p.x >= window.left && p.x < window.right && p.y >= window.top && p.y < window.bottom) out.Add(0, p.x, p.y);
    }
  }
  return out.Flush();
}

// Whether a closed outline lies wholly beside the window (a pixel's width around it counts, as
// a pixel is drawn when its centre is covered). Such an outline covers no pixel of the window
// and changes the winding of none: every row it crosses it enters and leaves beside it.
bool Beside(double left, double top, double right, double bottom, const RECTL& window) {
  return right < window.left - 1 || left > window.right + 1 || bottom < window.top - 1 || top > window.bottom + 1;
}

bool Beside(const Outline& points, const RECTL& window) {
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  for (const PointF& p : points) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  return Beside(left, top, right, bottom, window);
}

// The outlines of a wide line's segments, joins and caps that may cover pixels of `window`; the
// pieces beside it are left out before they are made, so a line of any length and reach takes
// memory for its part on the window only.
std::vector<Outline> WidePolygons(const std::vector<Figure>& figures, const LINEATTRS& la, const RECTL& window) {
  std::vector<Outline> out;
  const double half = std::max(0.5, static_cast<double>(la.elWidth.e) / 2);
  auto keep = [&](Outline&& piece) {
    if (!Beside(piece, window)) out.push_back(std::move(piece));
  };
  auto circle = [&](PointF c) {
    if (!Beside(c.x - half, c.y - half, c.x + half, c.y + half, window)) out.push_back(Circle(c, half));
  };
  for (const Figure& f : figures) {
    std::vector<PointF> pts = f.points;
    if (f.closed && pts.size() > 1) pts.push_back(pts.front());
    const size_t n = pts.size();
    if (n == 1) {
      if (la.iEndCap == ENDCAP_ROUND) circle(pts[0]);
      continue;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      PointF a = pts[i], b = pts[i + 1];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len == 0) continue;
      const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
      const double nx = -uy * half, ny = ux * half;
      const bool first = i == 0 && !f.closed, last = i + 2 == n && !f.closed;
      if (la.iEndCap == ENDCAP_SQUARE) {
        if (first) a = PointF{a.x - ux * half, a.y - uy * half};
        if (last) b = PointF{b.x + ux * half, b.y + uy * half};
      }
      keep(Outline{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
      if (la.iEndCap == ENDCAP_ROUND && (first || last)) circle(first ? pts[i] : pts[i + 1]);
    }
    // Joins at every inner vertex (and the closing one).
    for (size_t i = 1; i + 1 < n || (f.closed && i + 1 == n); ++i) {
      const PointF prev = pts[i - 1], v = pts[i], next = i + 1 < n ? pts[i + 1] : pts[1];
      if (la.iJoin == JOIN_ROUND) {
        circle(v);
        continue;
      }
      const double l1 = std::hypot(v.x - prev.x, v.y - prev.y), l2 = std::hypot(next.x - v.x, next.y - v.y);
      if (l1 == 0 || l2 == 0) continue;
      const PointF n1{-(v.y - prev.y) / l1 * half, (v.x - prev.x) / l1 * half};
      const PointF n2{-(next.y - v.y) / l2 * half, (next.x - v.x) / l2 * half};
      for (double side : {1.0, -1.0}) {
        const PointF p1{v.x + side * n1.x, v.y + side * n1.y}, p2{v.x + side * n2.x, v.y + side * n2.y};
        Outline join{v, p1, p2};
        if (la.iJoin == JOIN_MITER) {
          const PointF m{(n1.x + n2.x) / 2, (n1.y + n2.y) / 2};
          const double ml = std::hypot(m.x, m.y);
          if (ml > 1e-9) {
            const double reach = half * half / ml;  // distance from the vertex to the miter tip
            if (reach <= std::max(1.0f, la.eMiterLimit) * half)
              join = Outline{v, p1, {v.x + side * m.x / ml * reach, v.y + side * m.y / ml * reach}, p2};
          }
        }
        keep(std::move(join));
      }
    }
  }
  return out;
}

bool CheckTarget(SURFOBJ* pso, PATHOBJ* ppo) {
  if (!pso || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Paints the spans into the surface's bits or, on a device surface, through the driver's block
// transfer, one rectangle for each run of rows with the same extent.
BOOL Paint(SURFOBJ* pso, const std::vector<Span>& spans, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, BYTE rop3) {
  if (pso->pvScan0) {
    PaintSpans(pso, spans, pco, pbo, origin, rop3);
    return TRUE;
  }
  auto device = FindDevice(pso->hdev);
  if (!device || !device->bit_blt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL ok = TRUE;
  for (size_t i = 0; i < spans.size() && ok;) {
    size_t j = i + 1;
    while (j < spans.size() && spans[j].y == spans[j - 1].y + 1 && spans[j].x0 == spans[i].x0 && spans[j].x1 == spans[i].x1) ++j;
    RECTL r{spans[i].x0, spans[i].y, spans[i].x1, spans[j - 1].y + 1};
    ok = device->bit_blt(pso, nullptr, nullptr, pco, nullptr, &r, nullptr, nullptr, pbo, origin, rop3 * 0x101u);
    i = j;
  }
  return ok;
}

}  // namespace

std::vector<Span> ScanPolygons(const std::vector<Outline>& polygons, bool winding, const RECTL& window) {
  std::vector<Edge> edges;
  double top = 1e18, bottom = -1e18;
  for (const Outline& p : polygons)
    for (size_t i = 0; i < p.size(); ++i) {
      const PointF a = p[i], b = p[(i + 1) % p.size()];
      if (a.y == b.y) continue;
      edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
      top = std::min({top, a.y, b.y});
      bottom = std::max({bottom, a.y, b.y});
    }
  std::vector<Span> spans;
  if (edges.empty()) return spans;
  // Rows and columns outside the window are left out: a shape reaching far beyond the page
  // costs no more than its part on it.
  const LONG y_first = static_cast<LONG>(std::clamp(std::ceil(top - 0.5), static_cast<double>(window.top), static_cast<double>(window.bottom)));
  const LONG y_last = static_cast<LONG>(std::clamp(std::ceil(bottom - 0.5), static_cast<double>(window.top), static_cast<double>(window.bottom)));
  auto column = [&](double x) {
    return static_cast<LONG>(std::clamp(std::ceil(x - 0.5), static_cast<double>(window.left), static_cast<double>(window.right)));
  };
  // Edges are taken up in the order of their tops and dropped below their bottoms, so a row
  // looks only at the edges that reach it, however many the outlines have beside it.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  size_t next = 0;
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  for (LONG y = y_first; y < y_last; ++y) {
    const double yc = y + 0.5;
    for (; next < edges.size() && edges[next].y0 <= yc; ++next) active.push_back(&edges[next]);
    active.erase(std::remove_if(active.begin(), active.end(), [yc](const Edge* e) { return e->y1 <= yc; }), active.end());
    crossings.clear();
    for (const Edge* e : active)
      crossings.emplace_back(e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->direction);
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += winding ? crossings[i].second : 1;
      const bool inside = winding ? count != 0 : (count & 1);
      if (!inside) continue;
      const LONG x0 = column(crossings[i].first), x1 = column(crossings[i + 1].first);
      if (x0 >= x1) continue;
      if (!spans.empty() && spans.back().y == y && spans.back().x1 >= x0)
        spans.back().x1 = std::max(spans.back().x1, x1);
      else
        spans.push_back(Span{y, x0, x1});
    }
  }
  return spans;
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

namespace winsim::ddi {

std::vector<Span> FillSpans(PATHOBJ* ppo, FLONG flOptions, const RECTL& window) {
  std::vector<Outline> polygons;
  // A figure is filled as a closed one: when it lies wholly beside the window it covers none of
  // its pixels and changes the winding of none, and is left out.
  for (Figure& f : Flatten(ppo, window)) {
    if (!Beside(f.points, window)) polygons.push_back(std::move(f.points));
  }
  return ScanPolygons(polygons, flOptions & FP_WINDINGMODE, window);
}

namespace {

// The spans of a stroke, handed to `sink` a run at a time; false once the sink failed.
bool StrokeInto(PATHOBJ* ppo, const LINEATTRS& la, const RECTL& window, const SpanSink& sink) {
  // A wide line reaches its width beyond its path, and a mitred join as far as the miter limit
  // lets it: the path is flattened for a window grown by that reach.
  const bool geometric = (la.fl & LA_GEOMETRIC) != 0;
  const double width = geometric ? static_cast<double>(la.elWidth.e) : 1;
  const double miter =
      geometric && la.iJoin == JOIN_MITER && std::isfinite(la.eMiterLimit) ? std::max(1.0f, la.eMiterLimit) : 1;
  const LONG grow = (std::isfinite(width) && width > 0 ? static_cast<LONG>(std::min(width * miter, 1e8) / 2) : 0) + 2;
  const RECTL reach{window.left - grow, window.top - grow, window.right + grow, window.bottom + grow};
  const auto figures = Flatten(ppo, reach);
  if (geometric) return sink(ScanPolygons(WidePolygons(figures, la, window), true, window));
  return CosmeticSpans(figures, &la, window, sink);
}

}  // namespace

std::vector<Span> StrokeSpans(PATHOBJ* ppo, const LINEATTRS& la, const RECTL& window) {
  std::vector<Span> spans;
  StrokeInto(ppo, la, window, [&](const std::vector<Span>& run) {
    spans.insert(spans.end(), run.begin(), run.end());
    return true;
  });
  return spans;
}

RECTL EngineWindow(SURFOBJ* pso, CLIPOBJ* pco) {
  RECTL window{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  if (pco && pco->iDComplexity != DC_TRIVIAL) {
    window.left = std::max(window.left, pco->rclBounds.left);
    window.top = std::max(window.top, pco->rclBounds.top);
    window.right = std::min(window.right, pco->rclBounds.right);
    window.bottom = std::min(window.bottom, pco->rclBounds.bottom);
  }
  return window;
}

}  // namespace winsim::ddi

WINSIM_API BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                     MIX mix, FLONG flOptions) {
  if (!CheckTarget(pso, ppo)) return FALSE;
  return Paint(pso, FillSpans(ppo, flOptions, EngineWindow(pso, pco)), pco, pbo, pptlBrushOrg, Rop3FromMix(mix));
}

WINSIM_API BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo,
                                       POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  if (!CheckTarget(pso, ppo) || !plineattrs) return FALSE;
  const BYTE rop3 = Rop3FromMix(mix);
  return StrokeInto(ppo, *plineattrs, EngineWindow(pso, pco), [&](const std::vector<Span>& run) {
           return Paint(pso, run, pco, pbo, pptlBrushOrg, rop3) != FALSE;
         })
             ? TRUE
             : FALSE;
}

WINSIM_API BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                              BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                              POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  return EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
         EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, MIX_COPYPEN);
}
