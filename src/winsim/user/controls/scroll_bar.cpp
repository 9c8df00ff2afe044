// Scroll bars: the control (SB_CTL) and the standard bars of any window. A bar does not move
// itself when pressed or keyed: it tells its parent (WM_HSCROLL / WM_VSCROLL, then
// SB_ENDSCROLL) and the parent sets the new position. A press on an arrow scrolls a line, on
// the shaft a page towards the press; the arrow keys scroll a line, Page Up and Page Down a
// page, Home and End to the top and bottom.
#include <algorithm>

#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace scroll_bar_control {

using Range = Window::ScrollRange;

struct ScrollBarState : ControlState {
  Range range{0, 0, 0, 0, 0};  // a scroll bar control starts with an empty range
};

Range* RangeOf(HWND hwnd, int bar) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (bar == SB_CTL) {
    if (!w->control) w->control = std::make_unique<ScrollBarState>();
    auto* state = dynamic_cast<ScrollBarState*>(w->control.get());
    return state ? &state->range : nullptr;
  }
  return bar == SB_HORZ || bar == SB_VERT ? &w->scroll[bar] : nullptr;
}

int Clamp(const Range& r, int pos) {
  int top = r.max - std::max(static_cast<int>(r.page) - 1, 0);
  return std::clamp(pos, r.min, std::max(r.min, top));
}

int Apply(Range& r, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    r.min = info.nMin;
    r.max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) r.page = std::min<UINT>(info.nPage, static_cast<UINT>(std::max(r.max - r.min + 1, 0)));
  if (info.fMask & SIF_POS) r.pos = info.nPos;
  r.pos = Clamp(r, r.pos);
  return r.pos;
}

void Read(const Range& r, SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    info.nMin = r.min;
    info.nMax = r.max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = r.page;
  if (info.fMask & SIF_POS) info.nPos = r.pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = r.track;
}

// Arrow buttons at both ends and the thumb on the shaft at the position's place.
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, WM_CTLCOLORSCROLLBAR, false);
  DrawScrollBar(paint.dc(), paint.client(), (Find(hwnd)->style & SBS_VERT) != 0, RangeOf(hwnd, SB_CTL), paint.enabled());
}

// Tells the parent one scroll code (with the track position for the thumb codes), then the end.
BOOL Tell(HWND hwnd, WPARAM code, const Range& r) {
  Window* w = Find(hwnd);
  if (!w || !w->parent || code > SB_BOTTOM) return FALSE;
  UINT bar_msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  WORD pos = (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) ? static_cast<WORD>(r.track) : 0;
  Deliver(w->parent, bar_msg, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
  if ((w = Find(hwnd)) != nullptr) Deliver(w->parent, bar_msg, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd));
  return TRUE;
}

// The code of a key, -1 for a key the bar does not take.
int KeyCode(WPARAM key) {
  switch (key) {
    case VK_LEFT: case VK_UP: return SB_LINEUP;
    case VK_RIGHT: case VK_DOWN: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
  }
}

// The code of a press at a client point: an arrow scrolls a line, the shaft a page towards it.
int PressCode(HWND hwnd, LPARAM lparam, const Range& r) {
  RECT c{};
  GetClientRect(hwnd, &c);
  const bool vertical = (Find(hwnd)->style & SBS_VERT) != 0;
  return ScrollBarPressCode(vertical ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam), vertical ? c.bottom : c.right,
                            vertical ? c.right : c.bottom, r);
}

}  // namespace scroll_bar_control

void DrawScrollBar(HDC dc, const RECT& box, bool vertical, const Window::ScrollRange* r, bool enabled) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_SCROLLBAR));
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  const LONG length = vertical ? height : width, thickness = vertical ? width : height;
  const LONG arrow = std::min(thickness, length / 2);
  RECT first = vertical ? RECT{box.left, box.top, box.right, box.top + arrow}
                        : RECT{box.left, box.top, box.left + arrow, box.bottom};
  RECT second = vertical ? RECT{box.left, box.bottom - arrow, box.right, box.bottom}
                         : RECT{box.right - arrow, box.top, box.right, box.bottom};
  const UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(dc, &second, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  const LONG shaft = length - 2 * arrow;
  // A disabled bar shows no thumb: there is nothing to drag.
  if (!enabled || !r || r->max <= r->min || shaft <= thickness) return;
  const LONG span = r->max - r->min + 1;
  const LONG thumb = r->page ? std::max(thickness / 2, static_cast<LONG>(shaft * static_cast<LONG>(r->page) / span)) : thickness;
  const LONG travel = std::max<LONG>(0, span - static_cast<LONG>(std::max(r->page, 1u)));
  const LONG at = arrow + (travel ? (shaft - thumb) * (r->pos - r->min) / travel : 0);
  RECT thumb_box = vertical ? RECT{box.left, box.top + at, box.right, box.top + at + thumb}
                            : RECT{box.left + at, box.top, box.left + at + thumb, box.bottom};
  DrawEdge(dc, &thumb_box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

int ScrollBarPressCode(LONG at, LONG length, LONG thickness, const Window::ScrollRange& r) {
  const LONG arrow = std::min(thickness, length / 2);
  if (at < arrow) return SB_LINEUP;
  if (at >= length - arrow) return SB_LINEDOWN;
  const LONG shaft = length - 2 * arrow;
  const LONG span = std::max(r.max - r.min, 1);
  const LONG thumb = arrow + shaft * (r.pos - r.min) / span;
  return at < thumb ? SB_PAGEUP : SB_PAGEDOWN;
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace scroll_bar_control;
  Range* r = RangeOf(hwnd, SB_CTL);
  if (!r) return DefWindowProcW(hwnd, msg, wparam, lparam);
  switch (msg) {
    case SBM_SETPOS: {
      int old = r->pos;
      r->pos = Clamp(*r, static_cast<int>(wparam));
      return old;
    }
    case SBM_GETPOS: return r->pos;
    case SBM_SETRANGE: {
      int old = r->pos;
      r->min = static_cast<int>(wparam);
      r->max = static_cast<int>(lparam);
      r->pos = Clamp(*r, r->pos);
      return old;
    }
    case SBM_GETRANGE:
      if (wparam) *reinterpret_cast<int*>(wparam) = r->min;
      if (lparam) *reinterpret_cast<int*>(lparam) = r->max;
      return 0;
    case SBM_SETSCROLLINFO: return lparam ? Apply(*r, *reinterpret_cast<const SCROLLINFO*>(lparam)) : r->pos;
    case SBM_GETSCROLLINFO:
      if (!lparam) return FALSE;
      Read(*r, *reinterpret_cast<SCROLLINFO*>(lparam));
      return TRUE;
    case SBM_ENABLE_ARROWS: return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wparam));
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_KEYDOWN: {
      const int code = KeyCode(wparam);
      if (code >= 0 && IsWindowEnabled(hwnd)) Tell(hwnd, static_cast<WPARAM>(code), *r);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (IsWindowEnabled(hwnd)) Tell(hwnd, static_cast<WPARAM>(PressCode(hwnd, lparam, *r)), *r);
      return 0;
    default:
      if (msg == UserScrollMessage()) {
        Window* w = Find(hwnd);
        if (!w->parent || wparam > SB_BOTTOM) return FALSE;
        return Tell(hwnd, wparam, *r);
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user

using winsim::user::scroll_bar_control::RangeOf;

WINSIM_API int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  (void)redraw;
  auto* r = RangeOf(hwnd, nBar);
  if (!r || !lpsi) return 0;
  return winsim::user::scroll_bar_control::Apply(*r, *lpsi);
}

WINSIM_API BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  auto* r = RangeOf(hwnd, nBar);
  if (!r || !lpsi) return FALSE;
  winsim::user::scroll_bar_control::Read(*r, *lpsi);
  return TRUE;
}

WINSIM_API int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  auto* r = RangeOf(hWnd, nBar);
  if (!r) return 0;
  int old = r->pos;
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return old;
}

WINSIM_API int WINAPI GetScrollPos(HWND hWnd, int nBar) {
  auto* r = RangeOf(hWnd, nBar);
  return r ? r->pos : 0;
}

WINSIM_API BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  return RangeOf(hWnd, nBar) ? (SetScrollInfo(hWnd, nBar, &info, bRedraw), TRUE) : FALSE;
}

// A scroll bar control with both arrows disabled takes no input, as a disabled window; the
// arrows one at a time are not told apart here. FALSE when the bar is already in that state or
// the window is no scroll bar control.
WINSIM_API BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  if (wSBflags != SB_CTL || !RangeOf(hWnd, SB_CTL)) return FALSE;
  const bool enable = (wArrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
  if ((IsWindowEnabled(hWnd) != FALSE) == enable) return FALSE;
  EnableWindow(hWnd, enable);
  return TRUE;
}
