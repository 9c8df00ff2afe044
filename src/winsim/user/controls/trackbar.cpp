// Trackbars: a position in a range. TBM_SETPOS is silent; a person dragging the thumb or pressing
// keys moves the position first, then the parent is told with WM_HSCROLL (WM_VSCROLL for a
// vertical one) and TB_ENDTRACK.
#include <algorithm>
#include <utility>

#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/commctrl.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace trackbar_control {

// A new trackbar runs from 0 to 100 and stands at 0. The position is kept within min and max by
// the code that changes it, and dragging is true from a press until the release.
struct TrackbarState : ControlState {
  LONG min = 0;
  LONG max = 100;
  LONG pos = 0;
  LONG line = 1;
  LONG page = 20;
  LONG frequency = 1;
  bool dragging = false;
};

// Made on first use; the window must exist. The reference belongs to the window's state and must
// not be used once a message to the parent may have destroyed the window.
TrackbarState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<TrackbarState>();
  return *static_cast<TrackbarState*>(w->control.get());
}

// Looks the window up anew on each call and does nothing when it or its parent is gone, so callers
// can send several codes in a row even if the parent destroys the trackbar in between.
void Tell(HWND hwnd, WORD code, LONG pos) {
  Window* w = Find(hwnd);
  if (!w || !w->parent) return;
  UINT msg = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  // The two thumb codes carry the position in a 16-bit word, so 70000 arrives as 4464. A parent
  // with a larger range reads the full value with TBM_GETPOS. Other codes carry 0.
  WORD shown = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos) : 0;
  Deliver(w->parent, msg, MAKEWPARAM(code, shown), reinterpret_cast<LPARAM>(hwnd));
}

// Applies one scroll code, then reports it and the end of tracking. The clamp stops a step at the
// range's end: from 95, a page of 20 gives 115, which becomes 100.
void MoveBy(HWND hwnd, WORD code) {
  TrackbarState& s = State(hwnd);
  switch (code) {
    case TB_LINEUP: s.pos -= s.line; break;
    case TB_LINEDOWN: s.pos += s.line; break;
    case TB_PAGEUP: s.pos -= s.page; break;
    case TB_PAGEDOWN: s.pos += s.page; break;
    case TB_TOP: s.pos = s.min; break;
    case TB_BOTTOM: s.pos = s.max; break;
    default: break;
  }
  s.pos = std::clamp(s.pos, s.min, s.max);
  // Copied because the first Tell may end the life of the window and its state.
  LONG pos = s.pos;
  InvalidateRect(hwnd, nullptr, FALSE);
  Tell(hwnd, code, pos);
  Tell(hwnd, TB_ENDTRACK, pos);
}

// A sunken channel along the middle and the thumb at the position's place.
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, WM_CTLCOLORSTATIC);
  const TrackbarState& s = State(hwnd);
  const bool vertical = (Find(hwnd)->style & TBS_VERT) != 0;
  const RECT& c = paint.client();
  const LONG length = vertical ? c.bottom : c.right, thickness = vertical ? c.right : c.bottom;
  const LONG margin = 8, thumb = 11;
  RECT channel = vertical ? RECT{thickness / 2 - 2, margin, thickness / 2 + 2, length - margin}
                          : RECT{margin, thickness / 2 - 2, length - margin, thickness / 2 + 2};
  DrawEdge(paint.dc(), &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  const LONG travel = length - 2 * margin;
  // An empty range puts the thumb at the start and avoids a division by zero. With length 216 and
  // position 50 of 0 to 100, this gives 8 + 100 - 5 = 103, so the 11-pixel thumb is centred on
  // 108.
  const LONG at = margin + (s.max > s.min ? travel * (s.pos - s.min) / (s.max - s.min) : 0) - thumb / 2;
  RECT box = vertical ? RECT{2, at, thickness - 2, at + thumb} : RECT{at, 2, at + thumb, thickness - 2};
  DrawEdge(paint.dc(), &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// The position under a client point on the channel between the margins.
LONG PositionAt(HWND hwnd, LPARAM lparam) {
  const TrackbarState& s = State(hwnd);
  RECT c{};
  GetClientRect(hwnd, &c);
  const bool vertical = (Find(hwnd)->style & TBS_VERT) != 0;
  const LONG length = vertical ? c.bottom : c.right, margin = 8;
  const LONG at = vertical ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
  // At least 1, so that a trackbar shorter than its two margins doesn't cause a division by zero
  // below.
  const LONG travel = std::max<LONG>(1, length - 2 * margin);
  const LONG offset = std::clamp<LONG>(at - margin, 0, travel);
  // Adding half the travel rounds to the nearest position. With a travel of 200 and a range of 0
  // to 10, offset 35 gives (350 + 100) / 200 = 2, where plain division would give 1.
  return s.min + ((s.max - s.min) * offset + travel / 2) / travel;
}

// The thumb dragged to `pos`: the position moves, then the parent is told.
void DragTo(HWND hwnd, LONG pos, WORD code) {
  // The new position is stored before the parent hears of it, so its handler can already read it.
  // The state isn't touched after Tell.
  TrackbarState& s = State(hwnd);
  s.pos = std::clamp(pos, s.min, s.max);
  InvalidateRect(hwnd, nullptr, FALSE);
  Tell(hwnd, code, s.pos);
}

}  // namespace trackbar_control

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace trackbar_control;
  TrackbarState& s = State(hwnd);
  switch (msg) {
    case TBM_GETPOS: return s.pos;
    case TBM_SETPOS:
    case TBM_SETPOSNOTIFY:
      // Both messages take the position from lParam and clamp it; TBM_SETPOSNOTIFY differs in that
      // it also tells the parent.
      s.pos = std::clamp(static_cast<LONG>(lparam), s.min, s.max);
      InvalidateRect(hwnd, nullptr, FALSE);
      if (msg == TBM_SETPOSNOTIFY) Tell(hwnd, TB_THUMBPOSITION, s.pos);
      return 0;
    case TBM_SETRANGE:
      // The words are read as signed, so a low word of 0xFFF6 is a minimum of -10.
      s.min = static_cast<SHORT>(LOWORD(lparam));
      s.max = static_cast<SHORT>(HIWORD(lparam));
      // std::clamp requires its lower bound not to exceed the upper one. If the range arrives
      // reversed, the inner max makes both bounds the minimum, and the position goes there.
      s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
      return 0;
    case TBM_SETRANGEMIN:
      s.min = static_cast<LONG>(lparam);
      s.pos = std::max(s.pos, s.min);
      return 0;
    case TBM_SETRANGEMAX:
      s.max = static_cast<LONG>(lparam);
      s.pos = std::min(s.pos, s.max);
      return 0;
    case TBM_GETRANGEMIN: return s.min;
    case TBM_GETRANGEMAX: return s.max;
    // Stores the new page size and returns the previous one, as TBM_SETLINESIZE does for the line
    // size.
    case TBM_SETPAGESIZE: return std::exchange(s.page, static_cast<LONG>(lparam));
    case TBM_GETPAGESIZE: return s.page;
    case TBM_SETLINESIZE: return std::exchange(s.line, static_cast<LONG>(lparam));
    case TBM_GETLINESIZE: return s.line;
    case TBM_SETTICFREQ: s.frequency = static_cast<LONG>(wparam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (wparam) {
        case VK_LEFT:
        case VK_UP: MoveBy(hwnd, TB_LINEUP); return 0;
        case VK_RIGHT:
        case VK_DOWN: MoveBy(hwnd, TB_LINEDOWN); return 0;
        case VK_PRIOR: MoveBy(hwnd, TB_PAGEUP); return 0;
        case VK_NEXT: MoveBy(hwnd, TB_PAGEDOWN); return 0;
        case VK_HOME: MoveBy(hwnd, TB_TOP); return 0;
        case VK_END: MoveBy(hwnd, TB_BOTTOM); return 0;
        default: return 0;
      }
    case WM_PAINT: Paint(hwnd); return 0;
    // A press takes the thumb to the point and holds it until the release.
    case WM_LBUTTONDOWN:
      if (!IsWindowEnabled(hwnd)) return 0;
      s.dragging = true;
      // With the capture, moves and the release still reach the trackbar when the pointer leaves
      // it during a drag.
      SetCapture(hwnd);
      DragTo(hwnd, PositionAt(hwnd, lparam), TB_THUMBTRACK);
      return 0;
    case WM_MOUSEMOVE:
      if (s.dragging && (wparam & MK_LBUTTON)) DragTo(hwnd, PositionAt(hwnd, lparam), TB_THUMBTRACK);
      return 0;
    case WM_LBUTTONUP:
      if (!s.dragging) return 0;
      // Cleared before the parent is told of the final position, so a mouse move handled meanwhile
      // doesn't drag the thumb again.
      s.dragging = false;
      ReleaseCapture();
      DragTo(hwnd, PositionAt(hwnd, lparam), TB_THUMBPOSITION);
      // DragTo may have led the parent to destroy the window, so it is checked before State is
      // used.
      if (Find(hwnd)) Tell(hwnd, TB_ENDTRACK, State(hwnd).pos);
      return 0;
    default:
      if (msg == UserSelectMessage()) {
        // Dragging the thumb to a position.
        LONG target = std::clamp(static_cast<LONG>(wparam), s.min, s.max);
        // A simulated drag sends the same three codes as a real one: track, final position, end.
        // They use the local target and not the state, which the first call may have destroyed.
        s.pos = target;
        InvalidateRect(hwnd, nullptr, FALSE);
        Tell(hwnd, TB_THUMBTRACK, target);
        Tell(hwnd, TB_THUMBPOSITION, target);
        Tell(hwnd, TB_ENDTRACK, target);
        return TRUE;
      }
      if (msg == UserScrollMessage()) {
        // The thumb codes need a position, which this message doesn't carry, so they are refused
        // along with codes beyond TB_BOTTOM. The rest act like the matching key.
        if (wparam > TB_BOTTOM || wparam == TB_THUMBPOSITION || wparam == TB_THUMBTRACK) return FALSE;
        MoveBy(hwnd, static_cast<WORD>(wparam));
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
