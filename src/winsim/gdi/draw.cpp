// Lines, curves and filled shapes: each call becomes a path, stroked with the DC's pen and
// filled with its brush by the rules of the DC (mix, fill mode, clip).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gdi/dispatch.h"
#include "gdi/frame.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

using Build = std::function<void(ddi::PathBuilder&, const Frame&)>;

// Everything the drawing needs is settled first and captured by value. The lambda then builds
// path, clip and brushes anew for the Frame it gets, since coordinates and brush origin depend on
// that frame's origin. An hdc that FindDc does not know gives FALSE.
BOOL DrawShape(HDC hdc, Build build, bool fill, bool stroke) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  const DcState state = dc->state;
  auto pen_object = dc->Selected(OBJ_PEN);
  auto brush_object = dc->Selected(OBJ_BRUSH);
  const LogicalPen pen = pen_object ? pen_object->pen : LogicalPen{};
  ddi::LogicalBrush brush = brush_object ? brush_object->brush : ddi::LogicalBrush{};
  // The background colour belongs to the DC, so it is put into this copy of the brush at drawing
  // time.
  brush.background = state.bk_color;
  const bool do_stroke = stroke && pen.style != PS_NULL;
  const bool do_fill = fill && brush.style != BS_NULL;
  // With a null pen and a null brush there is nothing to paint, which counts as success.
  if (!do_stroke && !do_fill) return TRUE;
  return dc->device().Draw([=](Frame& f) -> BOOL {
    ddi::PathBuilder builder;
    build(builder, f);
    auto path = builder.Finish();
    auto clip = FrameClip(f, state.clip);
    // The dispatch calls take raw pointers into attributes, path, clip and brushes, so these
    // locals must live until the call returns.
    PenAttributes attributes;
    MakeLineAttributes(pen, attributes);
    ddi::LogicalBrush pen_brush;
    pen_brush.color = pen.color;
    auto stroke_brush = ddi::MakeBrush(pen_brush, f.so);
    auto fill_brush = ddi::MakeBrush(brush, f.so);
    // A frame whose origin is (0, 500) gets the brush origin (0, -500), which is where the page's
    // corner lies in that frame.
    POINTL brush_origin{-f.origin.x, -f.origin.y};  // patterns line up with the page, not the band
    const MIX mix = MixOf(state.rop2);
    const FLONG mode = state.fill_mode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    if (do_fill && do_stroke)
      return DispatchStrokeAndFillPath(f, &path->po, &clip->co, &stroke_brush->bo, &attributes.la, &fill_brush->bo,
                                       &brush_origin, mix, mode);
    if (do_fill) return DispatchFillPath(f, &path->po, &clip->co, &fill_brush->bo, &brush_origin, mix, mode);
    return DispatchStrokePath(f, &path->po, &clip->co, &stroke_brush->bo, &brush_origin, &attributes.la, mix);
  });
}

// Reads points[0] unchecked, so callers must pass at least one point.
void Lines(ddi::PathBuilder& b, const Frame& f, const std::vector<POINT>& points, bool close) {
  b.MoveTo(ToFix(f, points[0].x, points[0].y));
  for (size_t i = 1; i < points.size(); ++i) b.LineTo(ToFix(f, points[i].x, points[i].y));
  if (close) b.Close();
}

// The count is a long long so that both int and DWORD arguments keep their value: -1 fails the
// minimum, and 0xFFFFFFFF fails the upper limit instead of turning negative.
bool BadCount(const void* points, long long count, long long minimum) {
  if (!points || count < minimum || count > 0x100000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace winsim::gdi

using namespace winsim::gdi;
namespace ddi = winsim::ddi;

WINSIM_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, POINT* lppt) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->state.position;
  dc->state.position = POINT{x, y};
  return TRUE;
}

// The start point is read before the position is overwritten. The position moves whatever
// DrawShape returns.
WINSIM_API BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  const std::vector<POINT> points{dc->state.position, POINT{x, y}};
  dc->state.position = POINT{x, y};
  return DrawShape(hdc, [points](ddi::PathBuilder& b, const Frame& f) { Lines(b, f, points, false); }, false, true);
}

// The caller's array is copied for the lambda. The DC's current position is neither used nor
// moved.
WINSIM_API BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  if (BadCount(apt, cpt, 2)) return FALSE;
  const std::vector<POINT> points(apt, apt + cpt);
  return DrawShape(hdc, [points](ddi::PathBuilder& b, const Frame& f) { Lines(b, f, points, false); }, false, true);
}

WINSIM_API BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  if (BadCount(apt, cpt, 2)) return FALSE;
  const std::vector<POINT> points(apt, apt + cpt);
  return DrawShape(hdc, [points](ddi::PathBuilder& b, const Frame& f) { Lines(b, f, points, true); }, true, true);
}

WINSIM_API BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
  // One start point plus three points per curve: 4, 7 or 10 points pass, 6 do not.
  if (BadCount(apt, cpt, 4) || cpt % 3 != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<POINT> points(apt, apt + cpt);
  return DrawShape(
      hdc,
      [points](ddi::PathBuilder& b, const Frame& f) {
        b.MoveTo(ToFix(f, points[0].x, points[0].y));
        // With 7 points, i = 1 takes points 1 to 3, i = 4 takes 4 to 6, and i = 7 ends the loop.
        for (size_t i = 1; i + 2 < points.size(); i += 3)
          b.BezierTo(ToFix(f, points[i].x, points[i].y), ToFix(f, points[i + 1].x, points[i + 1].y),
                     ToFix(f, points[i + 2].x, points[i + 2].y));
      },
      false, true);
}

// The outline runs through the pixels of the left and top edges and stops one pixel short of
// the right and bottom ones, which GDI leaves out of every rectangle.
WINSIM_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  // Swapped corners are put in order by min and max. The subtraction is done in 64 bits because
  // INT_MIN - 1 would overflow an int. Left 10 and right 20 give l = 10 and r = 19.
  const LONG l = ClampDevice(std::min(left, right)), r = ClampDevice(std::int64_t{std::max(left, right)} - 1);
  const LONG t = ClampDevice(std::min(top, bottom)), b = ClampDevice(std::int64_t{std::max(top, bottom)} - 1);
  // A box one pixel wide or high, such as left 10 and right 11, ends up with r == l and draws
  // nothing, yet succeeds.
  if (r <= l || b <= t) return TRUE;
  const std::vector<POINT> points{{l, t}, {r, t}, {r, b}, {l, b}};
  return DrawShape(hdc, [points](ddi::PathBuilder& p, const Frame& f) { Lines(p, f, points, true); }, true, true);
}

WINSIM_API BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  const double l = ClampDevice(std::min(left, right)), r = ClampDevice(std::int64_t{std::max(left, right)} - 1);
  const double t = ClampDevice(std::min(top, bottom)), b = ClampDevice(std::int64_t{std::max(top, bottom)} - 1);
  if (r <= l || b <= t) return TRUE;
  return DrawShape(
      hdc,
      [=](ddi::PathBuilder& p, const Frame& f) {
        // Four cubic curves, each a quarter of the ellipse.
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2, k = 0.5522847498;
        // Takes page coordinates to the frame's 28.4 fixed point. Rounding comes last, so a centre
        // between pixels survives: l = 10 and r = 19 give cx = 14.5, stored as 232 with a frame
        // origin of 0. The clamp comes before the conversion to keep the value within range.
        auto fix = [&](double x, double y) {
          auto to_fix = [](double v) {
            const double limit = static_cast<double>(kDeviceCoordinateLimit);
            return static_cast<FIX>(std::lround(std::clamp(v, -limit, limit) * 16));
          };
          return POINTFIX{to_fix(x - f.origin.x), to_fix(y - f.origin.y)};
        };
        // Starts at the rightmost point and runs through bottom, left and top, y pointing down.
        // Each control point lies k of a radius from its end point along the tangent, so the
        // quarters join smoothly.
        p.MoveTo(fix(cx + rx, cy));
        p.BezierTo(fix(cx + rx, cy + k * ry), fix(cx + k * rx, cy + ry), fix(cx, cy + ry));
        p.BezierTo(fix(cx - k * rx, cy + ry), fix(cx - rx, cy + k * ry), fix(cx - rx, cy));
        p.BezierTo(fix(cx - rx, cy - k * ry), fix(cx - k * rx, cy - ry), fix(cx, cy - ry));
        p.BezierTo(fix(cx + k * rx, cy - ry), fix(cx + rx, cy - k * ry), fix(cx + rx, cy));
        p.Close();
      },
      true, true);
}
