// The engine's fills and strokes of paths. A fill scans the flattened figures with the fill
// rule (a pixel is inside when its centre is). A cosmetic line (one pixel wide) steps from
// pixel to pixel and leaves out the last pixel of an open figure, with its style dashes; a
// geometric line becomes polygons (segment bodies, joins and caps) filled by the winding rule.
#include <algorithm>
#include <cmath>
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
  const int steps = std::clamp(static_cast<int>(r * 4), 8, 256);
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * std::numbers::pi * i / steps;
    p.push_back(PointF{c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return p;
}

// The pixels of a cosmetic line from a to b, without b.
void StepLine(LONG x0, LONG y0, LONG x1, LONG y1, std::vector<POINTL>& out) {
  const LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  LONG err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    out.push_back(POINTL{x0, y0});
    const LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

std::vector<Span> CosmeticSpans(const std::vector<Figure>& figures, const LINEATTRS* la) {
  std::vector<Span> spans;
  for (const Figure& f : figures) {
    std::vector<POINTL> pixels;
    auto round = [](PointF p) { return POINTL{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))}; };
    for (size_t i = 0; i + 1 < f.points.size(); ++i) {
      const POINTL a = round(f.points[i]), b = round(f.points[i + 1]);
      StepLine(a.x, a.y, b.x, b.y, pixels);
    }
    if (f.closed && f.points.size() > 1) {
      const POINTL a = round(f.points.back()), b = round(f.points.front());
      StepLine(a.x, a.y, b.x, b.y, pixels);
    }
    if (f.points.size() == 1) pixels.push_back(round(f.points.front()));
    // Styles: dashes of the style array in pixels, starting with a dash unless LA_STARTGAP.
    std::vector<LONG> style;
    if (la && (la->fl & LA_ALTERNATE)) style = {1, 1};
    if (la && (la->fl & LA_STYLED) && la->pstyle && la->cstyle)
      for (ULONG i = 0; i < la->cstyle; ++i) style.push_back(std::max<LONG>(1, la->pstyle[i].l));
    LONG period = 0;
    for (LONG s : style) period += s;
    const bool gap_first = la && (la->fl & LA_STARTGAP);
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (period) {
        LONG pos = static_cast<LONG>(i % static_cast<size_t>(period));
        size_t k = 0;
        while (pos >= style[k]) pos -= style[k++];
        if ((k % 2 == 1) != gap_first) continue;
      }
      spans.push_back(Span{pixels[i].y, pixels[i].x, pixels[i].x + 1});
    }
  }
  return spans;
}

std::vector<Outline> WidePolygons(const std::vector<Figure>& figures, const LINEATTRS& la) {
  std::vector<Outline> out;
  const double half = std::max(0.5, static_cast<double>(la.elWidth.e) / 2);
  for (const Figure& f : figures) {
    std::vector<PointF> pts = f.points;
    if (f.closed && pts.size() > 1) pts.push_back(pts.front());
    const size_t n = pts.size();
    if (n == 1) {
      if (la.iEndCap == ENDCAP_ROUND) out.push_back(Circle(pts[0], half));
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
      out.push_back(Outline{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
      if (la.iEndCap == ENDCAP_ROUND && (first || last)) out.push_back(Circle(first ? pts[i] : pts[i + 1], half));
    }
    // Joins at every inner vertex (and the closing one).
    for (size_t i = 1; i + 1 < n || (f.closed && i + 1 == n); ++i) {
      const PointF prev = pts[i - 1], v = pts[i], next = i + 1 < n ? pts[i + 1] : pts[1];
      if (la.iJoin == JOIN_ROUND) {
        out.push_back(Circle(v, half));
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
        out.push_back(join);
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

std::vector<Span> ScanPolygons(const std::vector<Outline>& polygons, bool winding) {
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
  const LONG y_first = static_cast<LONG>(std::ceil(top - 0.5)), y_last = static_cast<LONG>(std::ceil(bottom - 0.5));
  std::vector<std::pair<double, int>> crossings;
  for (LONG y = y_first; y < y_last; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (const Edge& e : edges)
      if (e.y0 <= yc && yc < e.y1) crossings.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.direction);
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += winding ? crossings[i].second : 1;
      const bool inside = winding ? count != 0 : (count & 1);
      if (!inside) continue;
      const LONG x0 = static_cast<LONG>(std::ceil(crossings[i].first - 0.5));
      const LONG x1 = static_cast<LONG>(std::ceil(crossings[i + 1].first - 0.5));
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

std::vector<Span> FillSpans(PATHOBJ* ppo, FLONG flOptions) {
  std::vector<Outline> polygons;
  for (Figure& f : Flatten(ppo)) polygons.push_back(std::move(f.points));
  return ScanPolygons(polygons, flOptions & FP_WINDINGMODE);
}

std::vector<Span> StrokeSpans(PATHOBJ* ppo, const LINEATTRS& la) {
  const auto figures = Flatten(ppo);
  return (la.fl & LA_GEOMETRIC) ? ScanPolygons(WidePolygons(figures, la), true) : CosmeticSpans(figures, &la);
}

}  // namespace winsim::ddi

WINSIM_API BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                     MIX mix, FLONG flOptions) {
  if (!CheckTarget(pso, ppo)) return FALSE;
  return Paint(pso, FillSpans(ppo, flOptions), pco, pbo, pptlBrushOrg, Rop3FromMix(mix));
}

WINSIM_API BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo,
                                       POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  if (!CheckTarget(pso, ppo) || !plineattrs) return FALSE;
  return Paint(pso, StrokeSpans(ppo, *plineattrs), pco, pbo, pptlBrushOrg, Rop3FromMix(mix));
}

WINSIM_API BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                              BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                              POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  return EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
         EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, MIX_COPYPEN);
}
