// The look of the classic user interface: rectangles filled and framed with brushes, the 3-D
// edges of buttons and fields in the system colours, and the frame controls (check boxes,
// radio buttons, push buttons, scroll arrows) drawn by DrawFrameControl.
#include <algorithm>

#include "winsim/paint.h"

namespace {

// A brush argument: a real brush, or a system colour index plus one.
HBRUSH BrushArgument(HBRUSH brush) {
  const auto value = reinterpret_cast<ULONG_PTR>(brush);
  return value >= 1 && value <= COLOR_MENUBAR + 1 ? GetSysColorBrush(static_cast<int>(value - 1)) : brush;
}

BOOL Fill(HDC hdc, int x, int y, int w, int h, HBRUSH brush, DWORD rop = PATCOPY) {
  if (w <= 0 || h <= 0) return TRUE;
  const HGDIOBJ old = SelectObject(hdc, brush);
  if (!old) return FALSE;
  const BOOL ok = PatBlt(hdc, x, y, w, h, rop);
  SelectObject(hdc, old);
  return ok;
}

BOOL FillColor(HDC hdc, const RECT& r, int color) {
  return Fill(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, GetSysColorBrush(color));
}

// One ring of an edge: the top and left lines in one colour, the bottom and right in another.
void Ring(HDC hdc, RECT& r, int top_left, int bottom_right, UINT sides) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (sides & BF_TOP) Fill(hdc, r.left, r.top, w, 1, GetSysColorBrush(top_left));
  if (sides & BF_LEFT) Fill(hdc, r.left, r.top, 1, h, GetSysColorBrush(top_left));
  if (sides & BF_BOTTOM) Fill(hdc, r.left, r.bottom - 1, w, 1, GetSysColorBrush(bottom_right));
  if (sides & BF_RIGHT) Fill(hdc, r.right - 1, r.top, 1, h, GetSysColorBrush(bottom_right));
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

// A filled polygon in one system colour, with no outline of another colour.
void Shape(HDC hdc, const POINT* points, int count, int color) {
  const HGDIOBJ pen = SelectObject(hdc, GetStockObject(NULL_PEN));
  const HGDIOBJ brush = SelectObject(hdc, GetSysColorBrush(color));
  Polygon(hdc, points, count);
  SelectObject(hdc, brush);
  SelectObject(hdc, pen);
}

void Disc(HDC hdc, const RECT& r, int color) {
  const HGDIOBJ pen = SelectObject(hdc, GetStockObject(NULL_PEN));
  const HGDIOBJ brush = SelectObject(hdc, GetSysColorBrush(color));
  Ellipse(hdc, r.left, r.top, r.right + 1, r.bottom + 1);
  SelectObject(hdc, brush);
  SelectObject(hdc, pen);
}

// The square a check box or radio button draws in, centred in the rectangle.
RECT GlyphBox(const RECT& r) {
  const int size = std::min<LONG>({13, r.right - r.left, r.bottom - r.top});
  const int x = r.left + (r.right - r.left - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
  return RECT{x, y, x + size, y + size};
}

void CheckBox(HDC hdc, const RECT& r, UINT state) {
  RECT box = GlyphBox(r);
  DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillColor(hdc, box, (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW);
  if (!(state & DFCS_CHECKED)) return;
  // The tick: a short stroke down to the right, then a long one up, three pixels thick.
  const int color = (state & (DFCS_INACTIVE | DFCS_BUTTON3STATE)) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  const int x = box.left + (box.right - box.left - 7) / 2, y = box.top + (box.bottom - box.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    const int top = i < 3 ? y + 2 + i : y + 4 - (i - 2);
    Fill(hdc, x + i, top, 1, 3, GetSysColorBrush(color));
  }
}

void RadioButton(HDC hdc, const RECT& r, UINT state) {
  const RECT box = GlyphBox(r);
  Disc(hdc, box, COLOR_3DSHADOW);
  const RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  Disc(hdc, inner, (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED) {
    const int c = (box.right - box.left) / 2;
    const RECT dot{box.left + c - 2, box.top + c - 2, box.left + c + 2, box.top + c + 2};
    Disc(hdc, dot, (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  }
}

void PushButton(HDC hdc, RECT r, UINT state) {
  DrawEdge(hdc, &r, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED,
           BF_RECT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
}

// A scroll arrow: a button with a solid triangle pointing its way.
void ScrollArrow(HDC hdc, RECT r, UINT state) {
  PushButton(hdc, r, state);
  const int kind = static_cast<int>(state & 0xF);
  const int cx = (r.left + r.right) / 2 + ((state & DFCS_PUSHED) ? 1 : 0);
  const int cy = (r.top + r.bottom) / 2 + ((state & DFCS_PUSHED) ? 1 : 0);
  const int s = std::max<LONG>(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT t[3];
  switch (kind) {
    case DFCS_SCROLLUP: t[0] = {cx - s, cy + s / 2}; t[1] = {cx + s, cy + s / 2}; t[2] = {cx, cy - s / 2 - 1}; break;
    case DFCS_SCROLLLEFT: t[0] = {cx + s / 2, cy - s}; t[1] = {cx + s / 2, cy + s}; t[2] = {cx - s / 2 - 1, cy}; break;
    case DFCS_SCROLLRIGHT: t[0] = {cx - s / 2, cy - s}; t[1] = {cx - s / 2, cy + s}; t[2] = {cx + s / 2 + 1, cy}; break;
    default: t[0] = {cx - s, cy - s / 2}; t[1] = {cx + s, cy - s / 2}; t[2] = {cx, cy + s / 2 + 1}; break;
  }
  if (!(state & DFCS_INACTIVE)) {
    Shape(hdc, t, 3, COLOR_BTNTEXT);
    return;
  }
  // An inactive arrow is etched, as the system greys a glyph: a highlight copy one pixel down and
  // right, the shadow-coloured arrow over it.
  POINT etch[3];
  for (int i = 0; i < 3; ++i) etch[i] = POINT{t[i].x + 1, t[i].y + 1};
  Shape(hdc, etch, 3, COLOR_3DHILIGHT);
  Shape(hdc, t, 3, COLOR_3DSHADOW);
}

}  // namespace

WINSIM_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc) return 0;
  return Fill(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, BrushArgument(hbr));
}

WINSIM_API int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return lprc ? TRUE : FALSE;
  const HBRUSH brush = BrushArgument(hbr);
  const RECT& r = *lprc;
  const int w = r.right - r.left, h = r.bottom - r.top;
  return Fill(hDC, r.left, r.top, w, 1, brush) && Fill(hDC, r.left, r.bottom - 1, w, 1, brush) &&
         Fill(hDC, r.left, r.top, 1, h, brush) && Fill(hDC, r.right - 1, r.top, 1, h, brush);
}

WINSIM_API BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return FALSE;
  return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

// The outline in a checkerboard of inverted pixels, so a second call takes it away again.
WINSIM_API BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return FALSE;
  const RECT& r = *lprc;
  BOOL ok = TRUE;
  auto dot = [&](LONG x, LONG y) {
    if ((x - r.left + y - r.top) % 2 == 0) ok &= PatBlt(hDC, x, y, 1, 1, DSTINVERT);
  };
  for (LONG x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return ok;
}

WINSIM_API BOOL WINAPI DrawEdge(HDC hdc, RECT* qrc, UINT edge, UINT grfFlags) {
  if (!qrc) return FALSE;
  RECT r = *qrc;
  const UINT sides = grfFlags & BF_RECT;
  if (grfFlags & (BF_FLAT | BF_MONO)) {
    // One dark ring (a flat edge keeps a face-coloured inner one).
    if (edge & BDR_OUTER) Ring(hdc, r, (grfFlags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW,
                               (grfFlags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW, sides);
    if (edge & BDR_INNER) Ring(hdc, r, (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE,
                               (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE, sides);
  } else {
    if (edge & BDR_RAISEDOUTER) Ring(hdc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW, sides);
    else if (edge & BDR_SUNKENOUTER) Ring(hdc, r, COLOR_3DSHADOW, COLOR_3DHILIGHT, sides);
    if (edge & BDR_RAISEDINNER) Ring(hdc, r, COLOR_3DHILIGHT, COLOR_3DSHADOW, sides);
    else if (edge & BDR_SUNKENINNER) Ring(hdc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, sides);
  }
  if (grfFlags & BF_MIDDLE) FillColor(hdc, r, (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE);
  if (grfFlags & BF_ADJUST) *qrc = r;
  return TRUE;
}

WINSIM_API BOOL WINAPI DrawFrameControl(HDC hdc, RECT* lprc, UINT uType, UINT uState) {
  if (!lprc) return FALSE;
  switch (uType) {
    case DFC_BUTTON:
      if (uState & DFCS_BUTTONPUSH) PushButton(hdc, *lprc, uState);
      else if (uState & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) RadioButton(hdc, *lprc, uState);
      else CheckBox(hdc, *lprc, uState);
      return TRUE;
    case DFC_SCROLL: ScrollArrow(hdc, *lprc, uState); return TRUE;
    case DFC_CAPTION: PushButton(hdc, *lprc, uState); return TRUE;
    default: return FALSE;
  }
}
