// Button faces and the driver's own slider (see control_drawing.h).
#include "controls/control_drawing.h"

#include "context/driver_context.h"
#include "controls/control_kinds.h"
#include "pages/picture_drawing.h"
#include "pages/picture_palette.h"
#include "pages/picture_resources.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// Everything here is painted with plain GDI into a device context. ControlPaintSlider takes
// position and range from the scroll bar window, lets Layout turn them into rectangles, and paints
// the track first, the end buttons next and the thumb last. ControlPressSliderArrow shows a held
// arrow differently: it lays a small pop-up window with a pressed face over the arrow and returns
// it to the caller. Both use ControlArrowWidth, so the area that answers a press matches the
// button that was painted.
void Fill(HDC dc, const RECT& box, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// The minus bar across the middle of a button and, for plus, the upright bar through it.
void DrawSign(HDC dc, const RECT& face, bool plus, COLORREF colour, int inset_left, int inset_right) {
  const int middle = (face.top + face.bottom) / 2, centre = (face.left + face.right) / 2;
  // FillRect leaves out the right and bottom edges, so the bar is two pixels thick. On a 17 by 17
  // face at 0,0 with insets 3 and 4 it covers columns 3 to 12 of rows 7 and 8.
  Fill(dc, RECT{face.left + inset_left, middle - 1, face.right - inset_right, middle + 1}, colour);
  if (plus) Fill(dc, RECT{centre - 1, face.top + 4, centre + 1, face.bottom - 4}, colour);
}

void DrawTriangle(HDC dc, const RECT& box, bool right) {
  // In a box from 0 to 20 the centre is 10: the right-pointing triangle has its base at x 8 and
  // its tip at 13, the left-pointing one its base at 12 and its tip at 7.
  const int middle = (box.top + box.bottom) / 2, centre = (box.left + box.right) / 2, half = 4;
  POINT points[3];
  if (right) {
    points[0] = {centre - half / 2, middle - half};
    points[1] = {centre - half / 2, middle + half};
    points[2] = {centre + half / 2 + 1, middle};
  } else {
    points[0] = {centre + half / 2, middle - half};
    points[1] = {centre + half / 2, middle + half};
    points[2] = {centre - half / 2 - 1, middle};
  }
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Polygon(dc, points, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

struct SliderParts {
  RECT left, right, thumb, track;
};

// The buttons, thumb and track of a slider's client rectangle at a position in its range.
SliderParts Layout(const RECT& client, int position, int minimum, int span) {
  const int w = ControlArrowWidth();
  SliderParts parts{};
  parts.left = RECT{client.left, client.top, client.left + w, client.bottom};
  parts.right = RECT{client.right - w, client.top, client.right, client.bottom};
  // The thumb is as wide as a button, so its travel is the width less three buttons. With a client
  // width of 200, buttons of 20 and a range of 0 to 100, position 50 gives 20 + 140 * 50 / 100 =
  // 90, and position 100 gives 160, where the thumb touches the right button. The caller must rule
  // out a span of 0, which is the divisor.
  const int at = (client.left + w) + (client.right - 3 * w - client.left) * (position - minimum) / span;
  parts.thumb = RECT{at, client.top, at + w, client.bottom};
  parts.track = RECT{client.left + w, client.top, client.right - w, client.bottom};
  return parts;
}

// The track picture drawn at its own size and then fitted into the track, so the whole picture
// shows however long the bar is.
void DrawTrack(DriverContext* context, HDC dc, const RECT& track, unsigned picture) {
  std::size_t size = 0;
  const std::uint8_t* dib = ResBitmapBytes(context, picture, &size);
  const SIZE natural = dib ? ResBitmapSize(context, picture) : SIZE{};
  if (natural.cx <= 0 || natural.cy <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  // The bitmap is made to match dc, not memory: a new memory context holds a monochrome bitmap,
  // and one made to match it would lose the colours.
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, natural.cx, natural.cy) : nullptr;
  HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
  // The bar's own colours: neutral preview adjustments leave every colour as it is.
  if (old && ResDrawDibNaturalSize(memory, dib, size, PreviewAdjust{}, false).cx > 0)
    StretchBlt(dc, track.left, track.top, track.right - track.left, track.bottom - track.top, memory, 0, 0, natural.cx,
               natural.cy, SRCCOPY);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  if (old) SelectObject(memory, old);
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
}

}  // namespace

int ControlArrowWidth() { return GetSystemMetrics(SM_CXHSCROLL); }

void ControlDrawButtonFace(HDC dc, const RECT& box, bool pressed, bool focus, const char16_t* caption, bool disabled) {
  RECT face = box;
  // BF_MIDDLE fills the inside as well, which wipes out the face painted before.
  DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  if (caption && caption[0]) {
    // Only a caption of exactly one such character becomes a triangle; "<<" is drawn as text.
    if ((caption[0] == u'<' || caption[0] == u'>') && caption[1] == 0) {
      DrawTriangle(dc, box, caption[0] == u'>');
    } else {
      RECT place = box;
      InflateRect(&place, -3, -3);
      if (pressed) OffsetRect(&place, 1, 1);
      const int mode = SetBkMode(dc, TRANSPARENT);
      const COLORREF old = GetTextColor(dc);
      const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
      if (disabled) {
        RECT shadow = place;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc, caption, -1, &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      }
      // The text block stands in the middle of the face.
      RECT measure = place;
      // DT_CALCRECT draws nothing and changes the rectangle it is given, hence the copy. A text 16
      // high in a place 40 high moves the top down by 12.
      const int height = DrawTextW(dc, caption, -1, &measure, format | DT_CALCRECT);
      place.top += ((place.bottom - place.top) - height) / 2;
      DrawTextW(dc, caption, -1, &place, format);
      SetTextColor(dc, old);
      SetBkMode(dc, mode);
    }
  }
  // DrawFocusRect inverts pixels, so a second call on the same rectangle would remove it; the
  // freshly filled face below it makes one call enough.
  if (focus) {
    RECT inner = box;
    InflateRect(&inner, -3, -3);
    DrawFocusRect(dc, &inner);
  }
}

void ControlPaintSlider(DriverContext* context, UiPage* page, UiControl* control, int reversed, HDC paint_dc) {
  if (!control->window) return;
  // A context passed in stays the caller's; only one obtained here is released at the end.
  HDC dc = paint_dc ? paint_dc : GetDC(control->window);
  if (!dc) return;
  RECT client{};
  GetClientRect(control->window, &client);
  const int position = static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
  int minimum = 0, maximum = 0;
  SendMessageW(control->window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  const int span = maximum - minimum;
  // A range of zero length would make Layout divide by zero, and a bar no wider than three buttons
  // leaves the thumb no way to travel. With buttons of 17, a bar of 51 is left unpainted and one
  // of 52 is painted.
  if (span != 0 && client.right - client.left > 3 * ControlArrowWidth()) {
    const SliderParts parts = Layout(client, position, minimum, span);
    const std::uint16_t* block = ControlGetParams(control, 3);
    // A palette display would show the picture in the colours of whatever palette is realised.
    if (block && block[3] && !ResPaletteNeeded()) DrawTrack(context, dc, parts.track, block[3]);
    const COLORREF sign = GetSysColor(COLOR_MENUTEXT);
    ControlDrawButtonFace(dc, parts.left, false, false, nullptr, false);
    ControlDrawButtonFace(dc, parts.right, false, false, nullptr, false);
    // The plus stands on the right, or on the left when the slider is reversed.
    DrawSign(dc, parts.left, reversed != 0, sign, 3, 4);
    DrawSign(dc, parts.right, reversed == 0, sign, 3, 4);
    ControlDrawButtonFace(dc, parts.thumb, true, GetFocus() == control->window, nullptr, false);
  }
  (void)page;
  if (!paint_dc) ReleaseDC(control->window, dc);
}

HWND ControlPressSliderArrow(DriverContext* context, UiPage* page, UiControl* control, LPARAM lparam) {
  if (!control->window || !page || !page->window) return nullptr;
  // The cast to short keeps the sign of a point left of the window: 0xFFFF is -1, not 65535.
  const int x = static_cast<short>(LOWORD(lparam)), w = ControlArrowWidth();
  RECT client{};
  GetClientRect(control->window, &client);
  const bool on_left = x <= w, on_right = x >= client.right - w;
  if (!on_left && !on_right) return nullptr;
  POINT corner{on_left ? 0 : client.right - w, 0};
  // A pop-up window is placed in screen coordinates, so the arrow's corner is converted first.
  ClientToScreen(control->window, &corner);
  HWND overlay = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, corner.x, corner.y, w, client.bottom, page->window,
                                 nullptr, reinterpret_cast<HINSTANCE>(ResGetLanguageModule(context)), nullptr);
  if (!overlay) return nullptr;
  // Shown without activation, so the focus stays where it was.
  ShowWindow(overlay, SW_SHOWNOACTIVATE);
  // The same choice as in the painted slider: plus for the right arrow of a plain slider and for
  // the left arrow of a reversed one.
  const bool plus = on_right != ControlSliderReversed(context, control);
  if (HDC dc = GetDC(overlay)) {
    const RECT face{0, 0, w, client.bottom};
    ControlDrawButtonFace(dc, face, true, true, nullptr, false);
    DrawSign(dc, face, plus, 0, 4, 4);
    ReleaseDC(overlay, dc);
  }
  // Without this the static control would get a paint message and draw over the face. The window
  // is not kept here: the caller has to destroy it when the press ends.
  ValidateRect(overlay, nullptr);
  return overlay;
}

}  // namespace zema::ui
