// The shapes of the test page: lines of every width and style, Bezier curves, ellipses, polygons
// filled by both fill modes, a shape clipped to a region of two rectangles, and hatch and pattern
// brushes, each in its own cell of a grid.
#include <vector>

#include "commands.h"
#include "winsim/gdi.h"

namespace zemahost {
namespace {

// Selects `object` for the lifetime of the guard, then deletes it.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

bool Lines(HDC dc, int x, int y, int unit) {
  bool ok = true;
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    Selected pen(dc, CreatePen(styles[i], 0, RGB(0, 0, 0)));
    const int at = y + i * unit / 6;
    ok = MoveToEx(dc, x, at, nullptr) && LineTo(dc, x + 3 * unit, at) && ok;
  }
  const int widths[] = {1, 3, 8, 16};
  for (int i = 0; i < 4; ++i) {
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 160), 0};
    Selected pen(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, widths[i], &brush, 0, nullptr));
    const int at = y + unit + i * unit / 4;
    ok = MoveToEx(dc, x, at, nullptr) && LineTo(dc, x + 3 * unit, at) && ok;
  }
  return ok;
}

bool Curves(HDC dc, int x, int y, int unit) {
  Selected pen(dc, CreatePen(PS_SOLID, 0, RGB(160, 0, 0)));
  const POINT points[] = {{x, y + unit}, {x + unit, y - unit / 2}, {x + 2 * unit, y + 2 * unit}, {x + 3 * unit, y},
                          {x + 3 * unit, y + unit}, {x + 2 * unit, y + 2 * unit}, {x + unit, y + unit}};
  return PolyBezier(dc, points, 7) != 0;
}

bool Ellipses(HDC dc, int x, int y, int unit) {
  Selected brush(dc, CreateSolidBrush(RGB(0, 180, 180)));
  return Ellipse(dc, x, y, x + 2 * unit, y + unit) && Ellipse(dc, x + 2 * unit, y, x + 3 * unit, y + 2 * unit);
}

// A five-pointed star: its centre stays empty under the alternate rule and is filled under the
// winding rule.
bool Stars(HDC dc, int x, int y, int unit) {
  Selected brush(dc, CreateSolidBrush(RGB(220, 140, 0)));
  bool ok = true;
  for (int mode : {ALTERNATE, WINDING}) {
    SetPolyFillMode(dc, mode);
    const int left = x + (mode == WINDING ? 2 * unit : 0);
    const POINT star[] = {{left + unit, y},
                          {left + unit * 16 / 10, y + 2 * unit},
                          {left, y + unit * 3 / 4},
                          {left + 2 * unit, y + unit * 3 / 4},
                          {left + unit * 4 / 10, y + 2 * unit}};
    ok = Polygon(dc, star, 5) && ok;
  }
  SetPolyFillMode(dc, ALTERNATE);
  return ok;
}

bool Clipped(HDC dc, int x, int y, int unit) {
  HRGN region = CreateRectRgn(x, y, x + unit, y + 2 * unit);
  HRGN second = CreateRectRgn(x + unit * 3 / 2, y + unit / 2, x + 3 * unit, y + unit * 3 / 2);
  CombineRgn(region, region, second, RGN_OR);
  SelectClipRgn(dc, region);
  bool ok;
  {
    Selected brush(dc, CreateSolidBrush(RGB(120, 0, 200)));
    ok = Ellipse(dc, x, y, x + 3 * unit, y + 2 * unit) != 0;
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(second);
  DeleteObject(region);
  return ok;
}

bool Brushes(HDC dc, int x, int y, int unit) {
  bool ok = true;
  for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
    Selected brush(dc, CreateHatchBrush(hatch, RGB(0, 0, 0)));
    const int left = x + hatch * unit / 2;
    ok = Rectangle(dc, left, y, left + unit / 2, y + unit) && ok;
  }
  // An 8 x 8 colour pattern of four quarters.
  struct {
    BITMAPINFOHEADER header;
    BYTE bits[8 * 8 * 3];
  } dib{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      BYTE* pixel = dib.bits + (row * 8 + column) * 3;
      pixel[0] = column < 4 ? 255 : 0;
      pixel[1] = row < 4 ? 200 : 0;
      pixel[2] = (row < 4) != (column < 4) ? 255 : 0;
    }
  Selected pattern(dc, CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS));
  return Ellipse(dc, x, y + unit, x + 3 * unit, y + 2 * unit) && ok;
}

}  // namespace

bool DrawTestShapes(HDC dc, int x, int y, int unit) {
  const int cell = 4 * unit;
  bool ok = Lines(dc, x, y, unit);
  ok = Curves(dc, x + cell, y, unit) && ok;
  ok = Ellipses(dc, x + 2 * cell, y, unit) && ok;
  ok = Stars(dc, x, y + 5 * unit / 2, unit) && ok;
  ok = Clipped(dc, x + cell, y + 5 * unit / 2, unit) && ok;
  ok = Brushes(dc, x + 2 * cell, y + 5 * unit / 2, unit) && ok;
  return ok;
}

}  // namespace zemahost
